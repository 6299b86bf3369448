/*
 * Holds the HLSL source of two vertex and pixel shader pairs as string constants, one for lit
 * models and one for the sky. Within a pair, the vertex output must match the pixel input in
 * semantics. The include matters: a const at namespace scope is local to its file unless an extern
 * declaration comes first.
 */
#include "sample_shaders.h"

// Vectors are rows, so the transforms apply left to right: world, view, projection. The 3x3 part
// keeps translation off the normal, and normalize undoes a uniform scale. The padding float fills
// CameraBuffer to 16 bytes.
const char* const kLitVertexShader = R"(
cbuffer MatrixBuffer : register(b0)
{
    matrix worldMatrix;
    matrix viewMatrix;
    matrix projectionMatrix;
};
cbuffer CameraBuffer : register(b1)
{
    float3 cameraPosition;
    float padding;
};
struct VertexInputType
{
    float4 position : POSITION;
    float2 tex : TEXCOORD0;
    float3 normal : NORMAL;
};
struct PixelInputType
{
    float4 position : SV_POSITION;
    float2 tex : TEXCOORD0;
    float3 normal : NORMAL;
    float3 viewDirection : TEXCOORD1;
};
PixelInputType LightVertexShader(VertexInputType input)
{
    PixelInputType output;
    input.position.w = 1.0f;
    output.position = mul(input.position, worldMatrix);
    output.position = mul(output.position, viewMatrix);
    output.position = mul(output.position, projectionMatrix);
    output.tex = input.tex;
    output.normal = normalize(mul(input.normal, (float3x3)worldMatrix));
    float4 worldPosition = mul(input.position, worldMatrix);
    output.viewDirection = normalize(cameraPosition.xyz - worldPosition.xyz);
    return output;
}
)";

// With ambient 0.3, diffuse 1 and intensity 0.5 the light is 0.8, and a texel of 0.5 gives 0.4.
// The highlight is added after the texture, so dark texels do not dim it. Surfaces turned away
// from the light get ambient only.
const char* const kLitPixelShader = R"(
Texture2D shaderTexture : register(t0);
SamplerState SampleType : register(s0);
cbuffer LightBuffer : register(b0)
{
    float4 ambientColor;
    float4 diffuseColor;
    float3 lightDirection;
    float specularPower;
    float4 specularColor;
};
struct PixelInputType
{
    float4 position : SV_POSITION;
    float2 tex : TEXCOORD0;
    float3 normal : NORMAL;
    float3 viewDirection : TEXCOORD1;
};
float4 LightPixelShader(PixelInputType input) : SV_TARGET
{
    float4 textureColor = shaderTexture.Sample(SampleType, input.tex);
    float4 color = ambientColor;
    float4 specular = float4(0.0f, 0.0f, 0.0f, 0.0f);
    float3 lightDir = normalize(-lightDirection);
    float lightIntensity = saturate(dot(input.normal, lightDir));
    if (lightIntensity > 0.0f)
    {
        color = saturate(color + diffuseColor * lightIntensity);
        float3 reflection = normalize(2.0f * lightIntensity * input.normal - lightDir);
        specular = specularColor * pow(saturate(dot(reflection, input.viewDirection)), specularPower);
    }
    color = color * textureColor;
    return saturate(color + specular);
}
)";

// Row 4 of the view matrix holds the translation; clearing it keeps the sky centred on the eye
// however the camera moves.
const char* const kSkyVertexShader = R"(
cbuffer ConstantBuffer : register(b0)
{
    matrix View;
    matrix Projection;
};
struct VS_INPUT { float3 Position : POSITION; };
struct VS_OUTPUT { float4 Position : SV_POSITION; float3 TexCoord : TEXCOORD0; };
VS_OUTPUT main(VS_INPUT input)
{
    VS_OUTPUT output;
    matrix viewRotationOnly = View;
    viewRotationOnly._41 = 0.0f;
    viewRotationOnly._42 = 0.0f;
    viewRotationOnly._43 = 0.0f;
    output.Position = mul(mul(float4(input.Position, 1.0f), viewRotationOnly), Projection);
    output.TexCoord = input.Position;
    return output;
}
)";

// TexCoord is a direction whose length does not matter to a cube lookup, so it needs no
// normalizing.
const char* const kSkyPixelShader = R"(
TextureCube SkyboxTexture : register(t0);
SamplerState SkyboxSampler : register(s0);
struct PS_INPUT { float4 Position : SV_POSITION; float3 TexCoord : TEXCOORD0; };
float4 main(PS_INPUT input) : SV_Target { return SkyboxTexture.Sample(SkyboxSampler, input.TexCoord); }
)";
