precision lowp float;

varying mediump vec4 v_color;
varying mediump vec2 v_texcoord;

void main()
{
    gl_FragColor = v_color * step(0.0, 1.0 - length(v_texcoord));
}
