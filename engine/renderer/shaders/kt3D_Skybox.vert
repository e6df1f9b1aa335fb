uniform mat4 u_cameraRot;
attribute vec3 a_position;
varying vec3 v_reflect;

void main()
{
    vec4 reflect = u_cameraRot * vec4(a_position, 1.0);
    v_reflect = reflect.xyz;
    gl_Position = vec4(a_position.x, a_position.y, 1.0, 1.0);
}
