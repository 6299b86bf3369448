// Vertex stage of the debug overlay's text. Glyph quads come in the overlay's pixel space, centred
// on the screen with y up; the orthographic projection puts one unit on one pixel, so the glyphs
// land on whole pixels and stay sharp.

cbuffer MatrixBuffer : register(b0)
{
    matrix worldMatrix;
    matrix viewMatrix;
    matrix projectionMatrix;
};

struct TextVertex
{
    float3 position : POSITION;
    float2 texCoord : TEXCOORD0;
};

struct TextPixel
{
    float4 position : SV_POSITION;
    float2 texCoord : TEXCOORD0;
};

TextPixel FontVertexShader(TextVertex input)
{
    TextPixel output;
    float4 position = float4(input.position, 1.0f);
    position = mul(position, worldMatrix);
    position = mul(position, viewMatrix);
    output.position = mul(position, projectionMatrix);
    output.texCoord = input.texCoord;
    return output;
}
