/*
 * Reads a mesh stored as raw memory records behind a labelled header. The header gives the
 * component names and counts, then the old array address, the camera and the counts again; only
 * when these agree and the input can hold the records are the arrays filled. Faces store vertex
 * addresses, which are turned into indices through that array address. Attribute sections are
 * walked over but not kept. The mesh's own counts and box are not set here, and faces are appended
 * to those already present.
 */
#include "VmiReader.h"

#include <QtEndian>

#include <cstddef>
#include <cstring>

namespace korm {

namespace vmi {

// The order matters as well as the names: readVmiMesh compares the whole list, because
// decodeVertex uses fixed offsets.
const std::vector<std::string> &vertexComponents()
{
    static const std::vector<std::string> names{"Coord3f", "Normal3f", "BitFlags", "Color4b"};
    return names;
}

const std::vector<std::string> &faceComponents()
{
    static const std::vector<std::string> names{"VertexRef", "Normal3f", "BitFlags", "WedgeTexCoord2f"};
    return names;
}

}

namespace {

// Sizes in the file. The vertex and face sizes equal those of CVertex and CFace, but the fields
// are still decoded one by one, as little-endian values.
constexpr size_t boxBytes = 24;
constexpr size_t vertexBytes = 32;
constexpr size_t faceBytes = 64;

// Reads the fields of the file, failing for good at the first one the input cannot back.
class VmiInput {
public:
    explicit VmiInput(ByteInput &in) : in_(in) {}

    bool ok() const { return ok_; }

    uint32_t u32() { return value<uint32_t>(); }
    float f32() { return value<float>(); }
    std::string text()
    {
        const uint32_t length = u32();
        // The length is tested against the input before reserve, so a false length cannot ask for
        // more memory than there are bytes left.
        if (!ok_ || length > in_.remaining()) {
            ok_ = false;
            return {};
        }
        std::string s;
        s.reserve(length);
        // Goes byte by byte, so the whole text never has to be in the window at once.
        for (uint32_t i = 0; i < length && take(1); ++i) {
            s.push_back(*in_.data());
            in_.skip(1);
        }
        return s;
    }
    bool expect(const char *label) { return text() == label && ok_; }
    std::vector<std::string> names()
    {
        std::vector<std::string> list;
        const uint32_t n = u32();
        // Each name takes at least its 4-byte length.
        for (uint32_t i = 0; ok_ && i < n; ++i) {
            if (in_.remaining() < 4)
                ok_ = false;
            else
                list.push_back(text());
        }
        return list;
    }
    void skip(uint64_t bytes)
    {
        if (!ok_ || bytes > in_.remaining() || !in_.skipBytes(bytes))
            ok_ = false;
    }
    // A block of `size` bytes in the window, or null.
    const char *block(size_t size) { return take(size) ? in_.data() : nullptr; }
    // To follow a successful block() of the same size, once its bytes have been decoded; block()
    // itself does not advance.
    void consumed(size_t size) { in_.skip(size); }
    uint64_t remaining() const { return in_.remaining(); }

private:
    bool take(size_t n)
    {
        // Once false, ok_ stays false and nothing more is required of the input. Later numbers
        // read as zero, so a run of fields can be read first and ok() tested once at the end.
        ok_ = ok_ && in_.require(n);
        return ok_;
    }
    template <class T>
    T value()
    {
        if (!take(sizeof(T)))
            return T(0);
        const T v = qFromLittleEndian<T>(in_.data());
        in_.skip(sizeof(T));
        return v;
    }

    ByteInput &in_;
    bool ok_ = true;
};

// Follows the field order of the file, so the lines cannot be rearranged. Does not report failure;
// the caller tests ok() afterwards.
void readCamera(VmiInput &in, Shotf &camera)
{
    camera.FocalMm = in.f32();
    camera.ViewportPx.x = int32_t(in.u32());
    camera.ViewportPx.y = int32_t(in.u32());
    // Braces evaluate their items from left to right, which fixes the order of the two reads.
    // Arguments in parentheses would not promise that.
    camera.PixelSizeMm = {in.f32(), in.f32()};
    camera.CenterPx = {in.f32(), in.f32()};
    camera.distortionCenterPx = {in.f32(), in.f32()};
    for (float &k : camera.distortionK)
        k = in.f32();
    camera.projectionKind = int32_t(in.u32());
    for (int i = 0; i < 16; ++i)
        camera.rotation[i] = in.f32();
    camera.viewpoint = {in.f32(), in.f32(), in.f32()};
}

// Layout: position at 0, normal at 12, flags at 24, colour at 28, 32 bytes in all.
void decodeVertex(const char *p, CVertex &v)
{
    for (int k = 0; k < 3; ++k) {
        v.position[k] = qFromLittleEndian<float>(p + 4 * k);
        v.normal[k] = qFromLittleEndian<float>(p + 12 + 4 * k);
    }
    v.flags = qFromLittleEndian<uint32_t>(p + 24);
    std::memcpy(v.color, p + 28, 4);
}

// False when a vertex address does not name one of the vertices.
bool decodeFace(const char *p, uint32_t vertexArray, uint32_t vertexTotal, CFace &f)
{
    for (int c = 0; c < 3; ++c) {
        const uint32_t address = qFromLittleEndian<uint32_t>(p + 4 * c);
        const uint32_t offset = address - vertexArray;
        // An address below the array makes the unsigned offset wrap, so that is tested too. With
        // the array at 4096, address 4192 gives offset 96 and vertex 3; 4200 is refused, as 104 is
        // not a multiple of 32.
        if (address < vertexArray || offset % vertexBytes != 0 || offset / vertexBytes >= vertexTotal)
            return false;
        f.v[c] = offset / vertexBytes;
        f.normal[c] = qFromLittleEndian<float>(p + 12 + 4 * c);
    }
    f.flags = qFromLittleEndian<uint32_t>(p + 24);
    for (int c = 0; c < 3; ++c) {
        // Each wedge takes 12 bytes, of which the last two are padding; three of them from offset
        // 28 end at 64.
        const char *w = p + 28 + 12 * c;
        f.wedge[c].u = qFromLittleEndian<float>(w);
        f.wedge[c].v = qFromLittleEndian<float>(w + 4);
        f.wedge[c].n = qFromLittleEndian<int16_t>(w + 8);
    }
    return true;
}

// Each attribute is a name, an element size and `multiplicity` elements. A false result must be
// heeded by itself, since the size test can fail while ok() is still true.
bool skipAttributes(VmiInput &in, uint64_t multiplicity)
{
    in.text(); // the section's label
    const uint32_t count = in.u32();
    for (uint32_t i = 0; in.ok() && i < count; ++i) {
        in.text();
        const uint64_t size = in.u32();
        // Dividing avoids forming a product larger than the input: with 100 bytes left and 32
        // elements, size 3 passes (96 bytes) and size 4 does not. Zero elements skip nothing and
        // must not divide.
        if (multiplicity != 0 && size > in.remaining() / multiplicity)
            return false;
        in.skip(size * multiplicity);
    }
    return in.ok();
}

}

int readVmiMesh(PolyMesh &mesh, ByteInput &bytes)
{
    VmiInput in(bytes);
    if (!in.expect("FACE_TYPE"))
        return vmi::GeneralFailure;
    const std::vector<std::string> faceNames = in.names();
    if (!in.expect("FACE_NUM"))
        return vmi::GeneralFailure;
    const uint32_t faceTotal = in.u32();
    if (!in.expect("VERTEX_TYPE"))
        return vmi::GeneralFailure;
    const std::vector<std::string> vertexNames = in.names();
    if (!in.expect("VERTEX_NUM"))
        return vmi::GeneralFailure;
    const uint32_t vertexTotal = in.u32();
    if (!in.ok())
        return vmi::GeneralFailure;
    // Compared only after the preamble was read whole, so a cut-off file gives GeneralFailure and
    // not a signature code. When both lists differ, the vertex code is returned.
    if (vertexNames != vmi::vertexComponents())
        return vmi::VertexSignature;
    if (faceNames != vmi::faceComponents())
        return vmi::FaceSignature;

    // An address is present only for an array that is not empty; reading one regardless would
    // shift every later field by four bytes. The face address is read just to get past it.
    const uint32_t vertexArray = vertexTotal > 0 ? in.u32() : 0;
    if (faceTotal > 0)
        in.u32();
    readCamera(in, mesh.camera);
    const uint32_t vertexCount = in.u32();
    const uint32_t faceCount = in.u32();
    in.u32();
    in.u32();
    in.skip(boxBytes);
    // Both pairs of counts must match. The 64-bit sum keeps large counts from wrapping, and
    // testing it before the reserve calls bounds the memory by the input's size.
    if (!in.ok() || vertexCount != vertexTotal || faceCount != faceTotal
        || uint64_t(vertexTotal) * vertexBytes + uint64_t(faceTotal) * faceBytes > in.remaining())
        return vmi::GeneralFailure;

    mesh.reserveVertices(vertexTotal);
    // The records exist before they are decoded, so a failure part way leaves the remaining ones
    // at their defaults.
    mesh.vertices.resize(vertexTotal);
    for (CVertex &v : mesh.vertices) {
        const char *p = in.block(vertexBytes);
        if (!p)
            return vmi::GeneralFailure;
        decodeVertex(p, v);
        in.consumed(vertexBytes);
    }
    mesh.reserveFaces(faceTotal);
    for (uint32_t f = 0; f < faceTotal; ++f) {
        const char *p = in.block(faceBytes);
        CFace face;
        if (!p || !decodeFace(p, vertexArray, vertexTotal, face))
            return vmi::GeneralFailure;
        mesh.faces.push_back(face);
        in.consumed(faceBytes);
    }
    // The sections come in this order: per vertex, per face, then one value for the whole mesh. A
    // failure here returns an error although vertices and faces are already complete.
    if (!skipAttributes(in, vertexTotal) || !skipAttributes(in, faceTotal) || !skipAttributes(in, 1))
        return vmi::GeneralFailure;
    return vmi::NoError;
}

}
