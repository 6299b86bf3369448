// Vertex stage of the sky: the cube seen through the camera's turn only (main, vs_5_0).
cbuffer ConstantBuffer : register(b0)
{
    matrix View;
    matrix Projection;
};

struct VS_INPUT
{
    float3 Position : POSITION;
};

struct VS_OUTPUT
{
    float4 Position : SV_POSITION;
    float3 TexCoord : TEXCOORD0;
};

VS_OUTPUT main(VS_INPUT input)
{
    VS_OUTPUT output;

    // Only the camera's turn applies: with its translation row (_41, _42, _43) at 0 the cube stays
    // centred on the eye wherever the camera is. The matrix is built from rows, which every HLSL
    // compiler gets right (Wine's loses single-element writes to a matrix).
    matrix viewRotationOnly = matrix(View[0], View[1], View[2], float4(0.0f, 0.0f, 0.0f, View[3].w));

    output.Position = mul(mul(float4(input.Position, 1.0f), viewRotationOnly), Projection);
    // The corner's own position is the direction to look up in the cube map.
    output.TexCoord = input.Position;
    return output;
}
