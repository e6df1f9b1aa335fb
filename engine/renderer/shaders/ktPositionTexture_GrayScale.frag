precision mediump float;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    vec4 c = texture2D(KT_Texture0, v_texCoord);
    float gray = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
    gl_FragColor = vec4(gray, gray, gray, c.a);
}
