attribute vec3 a_position;
attribute vec4 a_blendWeight;
attribute vec4 a_blendIndex;
attribute vec2 a_texCoord;

const int SKINNING_JOINT_COUNT = 60;
uniform vec4 u_matrixPalette[SKINNING_JOINT_COUNT * 3];

varying vec2 TextureCoordOut;

vec4 paletteRow(int row)
{
    vec4 sum = u_matrixPalette[int(a_blendIndex[0]) * 3 + row] * a_blendWeight[0];
    if (a_blendWeight[1] > 0.0) {
        sum += u_matrixPalette[int(a_blendIndex[1]) * 3 + row] * a_blendWeight[1];
        if (a_blendWeight[2] > 0.0) {
            sum += u_matrixPalette[int(a_blendIndex[2]) * 3 + row] * a_blendWeight[2];
            if (a_blendWeight[3] > 0.0) {
                sum += u_matrixPalette[int(a_blendIndex[3]) * 3 + row] * a_blendWeight[3];
            }
        }
    }
    return sum;
}

void main()
{
    vec4 p = vec4(a_position, 1.0);
    vec4 skinned = vec4(dot(p, paletteRow(0)), dot(p, paletteRow(1)), dot(p, paletteRow(2)), 1.0);
    gl_Position = KT_MVPMatrix * skinned;
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
}
