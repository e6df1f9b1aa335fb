precision lowp float;
varying mediump vec2 TextureCoordOut;
uniform vec4 u_color;
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
uniform vec3 u_DirLightSourceColor[MAX_DIRECTIONAL_LIGHT_NUM];
uniform vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
uniform vec3 u_PointLightSourceColor[MAX_POINT_LIGHT_NUM];
uniform float u_PointLightSourceRangeInverse[MAX_POINT_LIGHT_NUM];
varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
uniform vec3 u_SpotLightSourceColor[MAX_SPOT_LIGHT_NUM];
uniform vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceInnerAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceOuterAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceRangeInverse[MAX_SPOT_LIGHT_NUM];
varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];
#endif
uniform vec3 u_AmbientLightSourceColor;

#define KT_HAS_LIGHTS ((MAX_DIRECTIONAL_LIGHT_NUM > 0) || (MAX_POINT_LIGHT_NUM > 0) || (MAX_SPOT_LIGHT_NUM > 0))
#if KT_HAS_LIGHTS
varying vec3 v_normal;

vec3 computeLighting(vec3 normalVector, vec3 lightDirection, vec3 lightColor, float attenuation)
{
    float diffuse = max(dot(normalVector, lightDirection), 0.0);
    return lightColor * diffuse * attenuation;
}

vec4 lighting()
{
    vec3 normal = normalize(v_normal);
    vec4 combined = vec4(u_AmbientLightSourceColor, 1.0);
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i) {
        vec3 lightDirection = normalize(u_DirLightSourceDirection[i] * 2.0);
        combined.xyz += computeLighting(normal, -lightDirection, u_DirLightSourceColor[i], 1.0);
    }
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i) {
        vec3 ldir = v_vertexToPointLightDirection[i] * u_PointLightSourceRangeInverse[i];
        float attenuation = clamp(1.0 - dot(ldir, ldir), 0.0, 1.0);
        combined.xyz += computeLighting(normal, normalize(v_vertexToPointLightDirection[i]),
                                        u_PointLightSourceColor[i], attenuation);
    }
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i) {
        vec3 ldir = v_vertexToSpotLightDirection[i] * u_SpotLightSourceRangeInverse[i];
        float attenuation = clamp(1.0 - dot(ldir, ldir), 0.0, 1.0);
        vec3 vertexToSpotLightDirection = normalize(v_vertexToSpotLightDirection[i]);
        vec3 spotLightDirection = normalize(u_SpotLightSourceDirection[i] * 2.0);
        float spotCurrentAngleCos = dot(spotLightDirection, -vertexToSpotLightDirection);
        attenuation = clamp(attenuation * smoothstep(u_SpotLightSourceOuterAngleCos[i],
                                                     u_SpotLightSourceInnerAngleCos[i],
                                                     spotCurrentAngleCos), 0.0, 1.0);
        combined.xyz += computeLighting(normal, vertexToSpotLightDirection,
                                        u_SpotLightSourceColor[i], attenuation);
    }
#endif
    return combined;
}
#endif

void main()
{
#if KT_HAS_LIGHTS
    gl_FragColor = texture2D(KT_Texture0, TextureCoordOut) * u_color * lighting();
#else
    gl_FragColor = texture2D(KT_Texture0, TextureCoordOut) * u_color;
#endif
}
