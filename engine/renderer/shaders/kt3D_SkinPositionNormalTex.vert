#if (MAX_POINT_LIGHT_NUM > 0)
uniform vec3 u_PointLightSourcePosition[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
uniform vec3 u_SpotLightSourcePosition[MAX_SPOT_LIGHT_NUM];
#endif

attribute vec3 a_position;
attribute vec4 a_blendWeight;
attribute vec4 a_blendIndex;
attribute vec2 a_texCoord;
attribute vec3 a_normal;

const int SKINNING_JOINT_COUNT = 60;
uniform vec4 u_matrixPalette[SKINNING_JOINT_COUNT * 3];

varying vec2 TextureCoordOut;
#if (MAX_POINT_LIGHT_NUM > 0)
varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];
#endif
#if ((MAX_DIRECTIONAL_LIGHT_NUM > 0) || (MAX_POINT_LIGHT_NUM > 0) || (MAX_SPOT_LIGHT_NUM > 0))
varying vec3 v_normal;
#endif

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
    vec4 row0 = paletteRow(0);
    vec4 row1 = paletteRow(1);
    vec4 row2 = paletteRow(2);
    vec4 p = vec4(a_position, 1.0);
    vec4 skinned = vec4(dot(p, row0), dot(p, row1), dot(p, row2), 1.0);
    vec4 ePosition = KT_MVMatrix * skinned;
#if (MAX_POINT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i)
        v_vertexToPointLightDirection[i] = u_PointLightSourcePosition[i].xyz - ePosition.xyz;
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i)
        v_vertexToSpotLightDirection[i] = u_SpotLightSourcePosition[i] - ePosition.xyz;
#endif
#if ((MAX_DIRECTIONAL_LIGHT_NUM > 0) || (MAX_POINT_LIGHT_NUM > 0) || (MAX_SPOT_LIGHT_NUM > 0))
    vec4 n = vec4(a_normal, 0.0);
    v_normal = KT_NormalMatrix * vec3(dot(n, row0), dot(n, row1), dot(n, row2));
#endif
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = KT_PMatrix * ePosition;
}
