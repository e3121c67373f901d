/*
 * Works strictly in file order: the keyword fixes the layout of the vertex lines, then come the
 * counts, that many vertex lines and that many face lines. Each line is split into a shared list
 * of words, from which the vertex and face methods pick by position. Texture coordinates are set
 * aside per vertex and copied to the wedges once a face has been cut into triangles. A failure
 * returns at once and leaves in the mesh what was read up to there.
 */
#include "OffReader.h"

#include "PolygonTriangulation.h"
#include "wrap/ply/TextNumber.h"

#include <algorithm>
#include <cmath>

namespace korm {

namespace {

// Set once from the keyword. On a vertex line the parts stand in the order position, normal,
// colour, texture coordinates, whatever the order of the letters.
struct Layout {
    bool texture = false;
    bool color = false;
    bool normal = false;
};

std::string_view withoutComment(std::string_view line)
{
    return line.substr(0, line.find('#'));
}

// The next line with something on it, comments removed.
bool contentLine(ByteInput &in, std::string_view &line)
{
    while (in.line(line)) {
        line = withoutComment(line);
        if (line.find_first_not_of(" \t\r\f\v") != std::string_view::npos)
            return true;
    }
    return false;
}

// Takes the prefix apart from left to right: "STCNOFF" sets all three flags, while an unknown
// letter makes the whole word no keyword.
int readKeyword(std::string_view keyword, Layout &layout)
{
    if (keyword.size() < 3 || keyword.substr(keyword.size() - 3) != "OFF")
        return off::NoOffKeyword;
    std::string_view prefix = keyword.substr(0, keyword.size() - 3);
    while (!prefix.empty()) {
        if (prefix.substr(0, 2) == "ST") {
            layout.texture = true;
            prefix.remove_prefix(2);
            continue;
        }
        switch (prefix.front()) {
        case 'C':
            layout.color = true;
            break;
        case 'N':
            layout.normal = true;
            break;
        case '4':
            return off::UnsupportedFormat;
        case 'n':
            return off::HighDimension;
        default:
            return off::NoOffKeyword;
        }
        prefix.remove_prefix(1);
    }
    return off::NoError;
}

// An integer is taken as it is and a real is scaled first: 0.5 becomes 128, and an integer 300 is
// cut to 255.
uint8_t channel(double value, bool integral)
{
    const double scaled = integral ? value : value * 255.0;
    return uint8_t(std::clamp(std::isnan(scaled) ? 0.0 : std::round(scaled), 0.0, 255.0));
}

// Three or four channels, as integers 0..255 or reals 0..1; a single colour
// map index (or anything else) leaves the vertex white.
void readColor(const std::vector<std::string_view> &words, size_t first, size_t count, uint8_t color[4])
{
    if (count != 3 && count != 4)
        return;
    bool integral = true;
    // A point or exponent in one channel makes all of them reals, so "1 0 0.5" gives 255 0 128,
    // but "1 0 0" gives 1 0 0.
    for (size_t i = first; i < first + count; ++i)
        integral = integral && words[i].find_first_of(".eE") == std::string_view::npos;
    for (size_t i = 0; i < count; ++i)
        color[i] = channel(numberOrZero<double>(words[first + i]), integral);
}

// The mesh must have no vertices at the start, since face indices are used on mesh_.vertices and
// texcoords_ unshifted.
class OffReader {
public:
    OffReader(PolyMesh &mesh, ByteInput &in) : mesh_(mesh), in_(in) {}
    int read();

private:
    int readVertex(std::string_view line);
    int readFace(std::string_view line, uint64_t vertexTotal);
    void split(std::string_view line);

    PolyMesh &mesh_;
    ByteInput &in_;
    Layout layout_;
    std::vector<std::string_view> words_;
    std::vector<std::pair<float, float>> texcoords_;
    std::vector<uint32_t> indices_;
    std::vector<Point3f> corners_;
    std::vector<CornerTriangle> triangles_;
};

void OffReader::split(std::string_view line)
{
    // The words are views into the line, not copies, so they must be used before the text behind
    // them goes away.
    words_.clear();
    Words words(line);
    std::string_view w;
    while (words.next(w))
        words_.push_back(w);
}

int OffReader::read()
{
    std::string_view line;
    // The keyword must open the first line, but a comment may follow it there.
    if (!in_.line(line))
        return off::NoOffKeyword;
    split(withoutComment(line));
    if (words_.empty())
        return off::NoOffKeyword;
    const int code = readKeyword(words_[0], layout_);
    if (code != off::NoError)
        return code;
    if (words_.size() > 1 && words_[1] == "BINARY")
        return off::UnsupportedFormat;
    // The counts may follow the keyword on its own line.
    if (words_.size() < 3) {
        if (!contentLine(in_, line))
            return off::InvalidFile;
        split(line);
    } else {
        // With "OFF 8 6 12" the keyword is dropped, so that in both cases the counts are the first
        // two words. A third number is not looked at.
        words_.erase(words_.begin());
    }
    int64_t vertexTotal = 0, faceTotal = 0;
    if (words_.size() < 2 || !parseNumber(words_[0], vertexTotal) || !parseNumber(words_[1], faceTotal)
        || vertexTotal < 0 || faceTotal < 0)
        return off::InvalidFile;

    // Every vertex line takes at least six bytes ("0 0 0\n"), every face line eight.
    mesh_.reserveVertices(size_t(std::min<uint64_t>(uint64_t(vertexTotal), in_.remaining() / 6)));
    for (int64_t v = 0; v < vertexTotal; ++v) {
        if (!contentLine(in_, line))
            return off::InvalidFile;
        const int c = readVertex(line);
        if (c != off::NoError)
            return c;
    }
    // Limited by the bytes left as well, so a huge count in a short file does not reserve memory
    // to match.
    mesh_.reserveFaces(size_t(std::min<uint64_t>(uint64_t(faceTotal), in_.remaining() / 8)));
    for (int64_t f = 0; f < faceTotal; ++f) {
        if (!contentLine(in_, line))
            return off::InvalidFile;
        const int c = readFace(line, uint64_t(vertexTotal));
        if (c != off::NoError)
            return c;
    }
    return off::NoError;
}

int OffReader::readVertex(std::string_view line)
{
    split(line);
    // With all three parts announced by "STCNOFF" this is 3 + 3 + 2 = 8. The colour is not counted
    // because its length varies and it may be absent.
    const size_t need = 3 + (layout_.normal ? 3 : 0) + (layout_.texture ? 2 : 0);
    if (words_.size() < need)
        return off::InvalidFile;
    CVertex v;
    for (int k = 0; k < 3; ++k)
        v.position[k] = numberOrZero<float>(words_[size_t(k)]);
    size_t next = 3;
    if (layout_.normal) {
        for (int k = 0; k < 3; ++k)
            v.normal[k] = numberOrZero<float>(words_[next + size_t(k)]);
        next += 3;
    }
    // Texture coordinates are taken from the end of the line and the colour is what lies between:
    // 12 words with all parts leave 12 - 6 - 2 = 4 channels. The size check above keeps this
    // subtraction from going below zero.
    const size_t tail = layout_.texture ? 2 : 0;
    if (layout_.color)
        readColor(words_, next, words_.size() - next - tail, v.color);
    // One entry per vertex, so readFace() can use the vertex index here too.
    if (layout_.texture)
        texcoords_.emplace_back(numberOrZero<float>(words_[words_.size() - 2]),
                                numberOrZero<float>(words_[words_.size() - 1]));
    mesh_.vertices.push_back(v);
    return off::NoError;
}

int OffReader::readFace(std::string_view line, uint64_t vertexTotal)
{
    split(line);
    int64_t n = 0;
    if (words_.empty() || !parseNumber(words_[0], n))
        return off::InvalidFile;
    // Zero and negative counts end here as well, which makes the unsigned conversion below valid.
    if (n < 3)
        return off::FaceLessThan3;
    // The count is a word itself, so n indices need n + 1 words; further words, such as a face
    // colour, are ignored.
    if (uint64_t(n) >= words_.size())
        return off::InvalidFile;
    indices_.clear();
    for (size_t k = 1; k <= size_t(n); ++k) {
        int64_t index = -1;
        // All vertexTotal vertices have been read by now.
        if (!parseNumber(words_[k], index) || index < 0 || uint64_t(index) >= vertexTotal)
            return off::InvalidFile;
        indices_.push_back(uint32_t(index));
    }
    triangles_.clear();
    corners_.clear();
    for (uint32_t index : indices_)
        corners_.push_back(mesh_.position(index));
    triangulatePolygon(corners_, triangles_);
    for (const CornerTriangle &t : triangles_) {
        CFace face;
        for (int c = 0; c < 3; ++c) {
            // The cut gives positions within the polygon, which are turned back into vertex
            // indices here.
            face.v[c] = indices_[size_t(t[size_t(c)])];
            if (layout_.texture) {
                face.wedge[c].u = texcoords_[face.v[c]].first;
                face.wedge[c].v = texcoords_[face.v[c]].second;
            }
        }
        mesh_.faces.push_back(face);
    }
    return off::NoError;
}

}

int readOffMesh(PolyMesh &mesh, ByteInput &in)
{
    return OffReader(mesh, in).read();
}

}
