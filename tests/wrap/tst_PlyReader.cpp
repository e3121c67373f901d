/*
 * Exercises the PLY reader from header errors to whole meshes, building the files as text or bytes
 * in memory. Most tests go through readPly, which hands the bytes to the general import and
 * returns the code together with the mesh. typeNames and bindingErrors instead drive ElementReader
 * directly, binding properties to slots before any record is read. Many tables vary the header,
 * the data or the byte order while expecting one and the same mesh, so that the ways through the
 * reader are held against each other.
 */
#include "MeshBytes.h"
#include "TestRegistry.h"

#include <wrap/ply/PlyElementReader.h>

#include <QBuffer>
#include <QTest>

#include <cstring>

using namespace meshbytes;
using korm::MeshFormat;
namespace ply = korm::ply;

namespace {

// Puts the body between the format line and end_header. Each line of the body must bring its own
// newline, or it would run into the next keyword. Record data is added to the result by the
// caller.
QByteArray header(const char *format, const QByteArray &body)
{
    // Starting with a QByteArray makes the additions joins of strings; two bare char pointers
    // couldn't be added.
    return QByteArray("ply\nformat ") + format + " 1.0\n" + body + "end_header\n";
}

Read readPly(const QByteArray &bytes)
{
    return read(MeshFormat::PLY, bytes);
}

}

class TestPlyReader : public QObject {
    Q_OBJECT
private slots:
    void headerFailures_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("code");
        QTest::newRow("empty") << QByteArray() << int(ply::NoHeader);
        QTest::newRow("not ply") << QByteArray("plx\nformat ascii 1.0\nend_header\n") << int(ply::NoHeader);
        // The rows up to "unknown format" are written out by hand because header() would supply
        // the valid format line or the end_header that they need to lack.
        QTest::newRow("eof in header") << QByteArray("ply\nformat ascii 1.0\nelement vertex 1\n") << int(ply::EofInHeader);
        QTest::newRow("no format") << QByteArray("ply\nelement vertex 0\nend_header\n") << int(ply::NoFormat);
        QTest::newRow("unknown format") << QByteArray("ply\nformat binary_middle_endian 1.0\nend_header\n")
                                        << int(ply::NoFormat);
        QTest::newRow("unknown keyword") << header("ascii", "elephant vertex 1\n") << int(ply::HeaderSyntax);
        QTest::newRow("count not a number") << header("ascii", "element vertex many\n") << int(ply::HeaderSyntax);
        QTest::newRow("negative count") << header("ascii", "element vertex -3\n") << int(ply::HeaderSyntax);
        QTest::newRow("property first") << header("ascii", "property float x\n") << int(ply::PropertyWithoutElement);
        QTest::newRow("bad type") << header("ascii", "element vertex 1\nproperty float33 x\n") << int(ply::BadTypeName);
        QTest::newRow("bad count type") << header("ascii", "element face 1\nproperty list quad int vertex_indices\n")
                                        << int(ply::BadTypeName);
        QTest::newRow("no vertex element") << header("ascii", "element face 0\n") << int(ply::NoVertexField);
        // x, y and z must all be there, share one type and be float or double. A vertex is
        // announced but no record follows, and the expected code is still the one for the missing
        // field rather than for an early end of the file.
        QTest::newRow("no z") << header("ascii", "element vertex 1\nproperty float x\nproperty float y\n")
                              << int(ply::NoVertexField);
        QTest::newRow("mixed float and double") << header("ascii", "element vertex 1\nproperty float x\nproperty float y\n"
                                                                   "property double z\n")
                                                << int(ply::NoVertexField);
        QTest::newRow("integer coordinates") << header("ascii", "element vertex 1\nproperty int x\nproperty int y\n"
                                                                "property int z\n")
                                             << int(ply::NoVertexField);
        // A face element needs its index list under a name the reader knows and with integer
        // items. "corners" is such an unknown name, and even with zero faces the header alone is
        // enough to fail.
        QTest::newRow("face without index list")
            << header("ascii", "element vertex 0\nproperty float x\nproperty float y\nproperty float z\n"
                               "element face 0\nproperty list uchar int corners\n")
            << int(ply::NoFaceField);
        QTest::newRow("face with float indices")
            << header("ascii", "element vertex 0\nproperty float x\nproperty float y\nproperty float z\n"
                               "element face 0\nproperty list uchar float vertex_indices\n")
            << int(ply::NoFaceField);
    }

    void headerFailures()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, code);
        QCOMPARE(readPly(text).code, code);
    }

    // Every type name in every format, through the element reader: the value
    // arrives converted into a double slot, and integer slots saturate.
    void typeNames_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<double>("value");
        // The values sit at or near the limits of their types, so reading with the wrong
        // signedness or width shows: 250 as a signed byte would be -6, and 4000000000 doesn't fit
        // a signed 32-bit integer. The two 32-bit float values, 1.5 and -0.25, are exact in binary
        // and survive the way into a double unchanged.
        const QList<std::pair<QByteArray, double>> values = {
            {"char", -5},      {"int8", -128},           {"uchar", 250},     {"uint8", 255},    {"short", -30000},
            {"int16", 32767},  {"ushort", 60000},        {"uint16", 65535},  {"int", -2000000000},
            {"int32", 7},      {"uint", 4000000000.0},   {"uint32", 1},      {"float", 1.5},    {"float32", -0.25},
            {"double", 1e300}, {"float64", -2.5e-300},
        };
        for (const auto &[type, value] : values)
            QTest::newRow(type.constData()) << type << value;
    }

    void typeNames()
    {
        QFETCH(QByteArray, type);
        QFETCH(double, value);
        const ply::Type t = ply::typeFromName(type.toStdString());
        QVERIFY(t != ply::Type::None);
        // The second property is there to catch a wrong step: if the reader took too many or too
        // few bytes for the first value, it would not find 42 behind it.
        ply::Element element{"thing", 1, {{"value", t, ply::Type::None}, {"after", ply::Type::UChar, ply::Type::None}}};

        QByteArray little, big;
        char raw[8];
        // The bytes written here serve as the little endian input, and the loop below reverses
        // them for the big endian one. For types of one byte the two are equal.
        ply::storeValue(t, raw, value);
        const int size = ply::typeSize(t);
        little.append(raw, size);
        for (int i = size - 1; i >= 0; --i)
            big.append(raw[i]);
        // 0x2a is 42, the value of the trailing byte, which needs no swapping in either order.
        little.append('\x2a');
        big.append('\x2a');
        // Seventeen significant digits are enough to bring back any double exactly.
        const QByteArray ascii = QByteArray::number(value, 'g', 17) + " 42\n";

        const QList<std::pair<ply::Format, QByteArray>> inputs = {
            {ply::Format::BinaryLittleEndian, little}, {ply::Format::BinaryBigEndian, big}, {ply::Format::Ascii, ascii}};
        for (const auto &[format, bytes] : inputs) {
            // The struct has no name, so offsetof gets at it through decltype. The reader writes
            // into the record at these offsets, which is why each slot type has to match its
            // member.
            struct {
                double value = 0;
                uint8_t after = 0;
                int8_t small = 0;
            } record;
            ply::ElementReader reader(format, element);
            QCOMPARE(reader.bind("value", {ply::Type::Double, offsetof(decltype(record), value)}), ply::NoError);
            QCOMPARE(reader.bind("after", {ply::Type::UChar, offsetof(decltype(record), after)}), ply::NoError);
            korm::ByteInput in(bytes.constData(), size_t(bytes.size()));
            QVERIFY(reader.read(in, &record));
            QCOMPARE(record.value, value);
            QCOMPARE(int(record.after), 42);
            // The single record has used up the input, so another read must report failure instead
            // of making up a value.
            QVERIFY(!reader.read(in, &record));
        }
        char saturated[1];
        ply::storeValue(ply::Type::Char, saturated, value);
        // Storing into a smaller integer first cuts off the fraction and then clamps: 60000
        // becomes 127, -30000 becomes -128 and 1.5 becomes 1.
        QCOMPARE(double(int8_t(saturated[0])), std::clamp(std::trunc(value), -128.0, 127.0));
    }

    void bindingErrors()
    {
        // The third member of a property is the type of a list's count; None there makes the
        // property a scalar. So vertex_indices is a list of int with a uchar count, and flags a
        // plain int.
        ply::Element element{"face", 0, {{"vertex_indices", ply::Type::Int, ply::Type::UChar}, {"flags", ply::Type::Int, ply::Type::None}}};
        ply::ElementReader reader(ply::Format::Ascii, element);
        int list = -1;
        QCOMPARE(reader.bind("missing", {ply::Type::Int, 0}), ply::PropertyNotFound);
        // A list can't be bound as a scalar, nor, two lines down, a scalar as a list. Both give
        // the same code, while an unknown name and a slot without a type have codes of their own.
        QCOMPARE(reader.bind("vertex_indices", {ply::Type::Int, 0}), ply::IncompatibleType);
        QCOMPARE(reader.bind("flags", {ply::Type::None, 0}), ply::BadTypeOnAdd);
        QCOMPARE(reader.bindList("flags", list), ply::IncompatibleType);
        // The same property was refused as a scalar above, so a failed bind must leave the reader
        // usable for a correct one.
        QCOMPARE(reader.bindList("vertex_indices", list), ply::NoError);
    }

    // The same mesh in the three formats: lists between scalars, a property and
    // an element nobody asked for, faces of every listed index type.
    void formats_data()
    {
        QTest::addColumn<QByteArray>("file");
        // The neighbours list makes vertex records differ in length, so the offset of quality and
        // the colours can't be fixed in advance. The material element sits between vertices and
        // faces and has to be read past correctly for the faces to be found.
        const QByteArray body = "comment made by hand\nobj_info nothing\n"
                                "element vertex 4\nproperty float x\nproperty float y\nproperty float z\n"
                                "property list uchar int neighbours\nproperty float quality\n"
                                "property uchar red\nproperty uchar green\nproperty uchar blue\nproperty uchar alpha\n"
                                "element material 1\nproperty list int double shades\n"
                                "element face 2\nproperty int flags\nproperty list uchar int vertex_indices\n";
        const float xyz[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0.5f}};
        // The first record reads as position 0 0 0, a list of two items (1 and 3), quality 0.5 and
        // the colour 10 20 30 40. After the four vertices come the material, with two shades, and
        // the two faces, each with its flags in front.
        QByteArray ascii = header("ascii", body);
        ascii += "0 0 0 2 1 3 0.5 10 20 30 40\n1 0 0 0 0.5 11 21 31 41\n1 1 0 1 7 0.5 12 22 32 42\n"
                 "0 1 0.5 0 0.5 13 23 33 43\n2 1.5 2.5\n0 3 0 1 2\n1 4 0 2 3 0\n";
        QTest::newRow("ascii") << ascii;
        for (bool little : {true, false}) {
            QByteArray bytes = header(little ? "binary_little_endian" : "binary_big_endian", body);
            // The width written follows from the type of the argument, so the casts at the calls
            // matter: a bare 1.5 goes out as an eight-byte double, and a count declared uchar must
            // be passed as uint8_t.
            auto put = [&](auto v) { little ? appendLE(bytes, v) : appendBE(bytes, v); };
            // The list lengths match the ASCII file, the items in them don't. That makes no
            // difference, since the test looks at nothing from this list.
            const int neighbours[4] = {2, 0, 1, 0};
            for (int v = 0; v < 4; ++v) {
                for (float c : xyz[v])
                    put(c);
                put(uint8_t(neighbours[v]));
                for (int n = 0; n < neighbours[v]; ++n)
                    put(int32_t(n + 1));
                put(0.5f);
                // Channel c of vertex v is 10 + 10 * c + v, so vertex 3 gets 13, 23, 33 and 43 as
                // in the ASCII file.
                for (int c = 0; c < 4; ++c)
                    put(uint8_t(10 + 10 * c + v));
            }
            // The material's list has an int count, hence four bytes here, where the other lists
            // take one.
            put(int32_t(2));
            put(1.5);
            put(2.5);
            // Each face starts with its flags, 0 for the triangle and 1 for the quad, followed by
            // the one-byte count and the indices.
            put(int32_t(0));
            put(uint8_t(3));
            for (int i : {0, 1, 2})
                put(int32_t(i));
            put(int32_t(1));
            put(uint8_t(4));
            for (int i : {0, 2, 3, 0})
                put(int32_t(i));
            QTest::newRow(little ? "binary little endian" : "binary big endian") << bytes;
        }
    }

    void formats()
    {
        QFETCH(QByteArray, file);
        const Read r = readPly(file);
        QCOMPARE(r.code, 0);
        QCOMPARE(r.mesh.vertexCount, 4);
        QCOMPARE(position(r.mesh, 3), korm::Point3f(0, 1, 0.5f));
        QCOMPARE(position(r.mesh, 1), korm::Point3f(1, 0, 0));
        for (int v = 0; v < 4; ++v) {
            const uint8_t *c = r.mesh.vertices[size_t(v)].color;
            // Alpha is expected to be 255 although the files hold 40 to 43: red, green and blue
            // are taken over, alpha is not.
            QCOMPARE(QList<int>({c[0], c[1], c[2], c[3]}), QList<int>({10 + v, 20 + v, 30 + v, 255}));
        }
        // The second face lists vertex 0 twice: a quad cut into two triangles.
        QCOMPARE(r.mesh.faces.size(), size_t(3));
        QCOMPARE(r.mesh.faces[0].v[2], 2u);
        QCOMPARE(r.mesh.faces[1].flags, 1u);
        QCOMPARE(r.mesh.faceCount, 1); // flags 1 marks the quad's two halves deleted
    }

    void vertexProperties()
    {
        // Covers double coordinates and normals, colours under their diffuse_ names, vertex flags,
        // and a radius that has to be skipped. In the three records the flags are 0, 1 and 0.
        const QByteArray file = header("ascii", "element vertex 3\nproperty double x\nproperty double y\nproperty double z\n"
                                                "property double nx\nproperty double ny\nproperty double nz\n"
                                                "property uchar diffuse_red\nproperty uchar diffuse_green\n"
                                                "property uchar diffuse_blue\nproperty int flags\nproperty float radius\n")
                              + "1e300 2 3 0 0 1 1 2 3 0 9\n4 5 6 0 1 0 4 5 6 1 9\n7 8 9 1 0 0 255 255 0 0 9\n";
        // 1e300 is infinite as a float, which drops the first vertex.
        QTest::ignoreMessage(QtDebugMsg, "1 vertices with non-finite coordinates dropped");
        const Read r = readPly(file);
        QCOMPARE(r.code, 0);
        // Dropping and deleting work differently: the non-finite vertex leaves the array, while
        // the flagged one keeps its place and is only left out of vertexCount. So two entries
        // remain, of which one counts.
        QCOMPARE(r.mesh.vertices.size(), size_t(2));
        QCOMPARE(r.mesh.vertexCount, 1); // the first left is marked deleted
        // With the first record dropped, the file's second one has moved to index 0 and its third
        // to index 1.
        QCOMPARE(position(r.mesh, 0), korm::Point3f(4, 5, 6));
        QCOMPARE(r.mesh.vertices[0].normal[1], 1.0f);
        const uint8_t *c = r.mesh.vertices[1].color;
        QCOMPARE(QList<int>({c[0], c[1], c[2], c[3]}), QList<int>({255, 255, 0, 255}));
        QVERIFY(r.mesh.faces.empty()); // a point cloud, without a message
    }

    // The data is the same throughout and only the declaration varies: signed and unsigned counts,
    // index types from char to uint, the sized aliases, and both the names vertex_indices and
    // vertex_index.
    void faceIndexTypes_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QByteArray>("faces");
        QTest::newRow("uchar int vertex_indices") << QByteArray("list uchar int vertex_indices") << QByteArray("3 0 1 2\n");
        QTest::newRow("char uint vertex_indices") << QByteArray("list char uint vertex_indices") << QByteArray("3 0 1 2\n");
        QTest::newRow("int short vertex_indices") << QByteArray("list int short vertex_indices") << QByteArray("3 0 1 2\n");
        QTest::newRow("uchar char vertex_indices") << QByteArray("list uchar char vertex_indices") << QByteArray("3 0 1 2\n");
        QTest::newRow("uint8 int32 vertex_index") << QByteArray("list uint8 int32 vertex_index") << QByteArray("3 0 1 2\n");
        QTest::newRow("int int vertex_index") << QByteArray("list int int vertex_index") << QByteArray("3 0 1 2\n");
    }

    void faceIndexTypes()
    {
        QFETCH(QByteArray, property);
        QFETCH(QByteArray, faces);
        const QByteArray file = header("ascii", "element vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
                                                "element face 1\nproperty " + property + "\n")
                              + "0 0 0\n1 0 0\n0 1 0\n" + faces;
        const Read r = readPly(file);
        QCOMPARE(r.code, 0);
        QCOMPARE(r.mesh.faceCount, 1);
        // The file brings no normals. The edges (1,0) and (0,1) from the first corner give a cross
        // product of +1 along z.
        QCOMPARE(r.mesh.faces[0].normal[2], 1.0f); // computed from the corners
    }

    // Each row states the code and the number of faces left. Faces completed before the faulty
    // record stay in the mesh, so a caller can get an error and a partly filled mesh together.
    void faceFailures_data()
    {
        QTest::addColumn<QByteArray>("faceHeader");
        QTest::addColumn<QByteArray>("faces");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("facesKept");
        const QByteArray indices = "element face 2\nproperty list uchar int vertex_indices\n";
        // The file made by the test has three vertices, so 3 is the first index out of range.
        QTest::newRow("index past the vertices") << indices << QByteArray("3 0 1 2\n3 0 1 3\n") << int(ply::BadVertexInFace) << 1;
        QTest::newRow("negative index") << indices << QByteArray("3 0 1 2\n3 -1 1 2\n") << int(ply::BadVertexInFace) << 1;
        QTest::newRow("truncated") << indices << QByteArray("3 0 1 2\n3 0 1\n") << int(ply::UnexpectedEof) << 1;
        // The count of 200 is valid for a uchar but asks for far more items than the file still
        // has.
        QTest::newRow("list longer than the file") << indices << QByteArray("3 0 1 2\n200 0 1\n") << int(ply::UnexpectedEof) << 1;
        // Faces with fewer than three corners are no error; they just add nothing to the mesh.
        QTest::newRow("short faces are passed over") << indices << QByteArray("2 0 1\n1 2\n") << 0 << 0;
        // Three corners with a u and a v each need six numbers. With four the face is given up
        // altogether, although its indices are fine.
        QTest::newRow("texcoord not six") << QByteArray("element face 1\nproperty list uchar int vertex_indices\n"
                                                        "property list uchar float texcoord\n")
                                          << QByteArray("3 0 1 2 4 0 0 1 1\n") << int(ply::FaceTexcoordCount) << 0;
        QTest::newRow("edge past the vertices") << QByteArray("element edge 2\nproperty int vertex1\nproperty int vertex2\n")
                                                << QByteArray("0 1\n1 3\n") << int(ply::BadVertexInEdge) << 0;
        // The strip 0 1 2 9 yields its first triangle (0,1,2) before the second one reaches the
        // bad index 9, hence one face kept.
        QTest::newRow("strip past the vertices") << QByteArray("element tristrips 1\nproperty list int int vertex_indices\n")
                                                 << QByteArray("4 0 1 2 9\n") << int(ply::BadVertexInFace) << 1;
    }

    void faceFailures()
    {
        QFETCH(QByteArray, faceHeader);
        QFETCH(QByteArray, faces);
        QFETCH(int, code);
        QFETCH(int, facesKept);
        const QByteArray file = header("ascii", "element vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
                                                + faceHeader)
                              + "0 0 0\n1 0 0\n0 1 0\n" + faces;
        const Read r = readPly(file);
        QCOMPARE(r.code, code);
        // An error among the faces or edges doesn't undo the vertices read before it.
        QCOMPARE(r.mesh.vertexCount, 3);
        QCOMPARE(r.mesh.faceCount, facesKept);
    }

    // A count is believed only as far as the bytes left can hold it.
    void countsBeyondTheFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        // This is 2 to the power of 40 vertices. Reserving memory for that count would take many
        // terabytes, while the data that follows holds a single vertex.
        const QByteArray vertices = "element vertex 1099511627776\nproperty float x\nproperty float y\nproperty float z\n";
        QByteArray binary = header("binary_little_endian", vertices);
        appendLE(binary, {1.0f, 2.0f, 3.0f});
        QTest::newRow("binary vertices") << binary;
        QTest::newRow("ascii vertices") << header("ascii", vertices) + "1 2 3\n";
        // The element has no properties, so its records take up no bytes and the end of the input
        // would never stop a loop over them. The count is the largest a signed 64-bit integer can
        // hold, so going through it one by one would practically not end.
        QTest::newRow("empty records") << header("ascii", "element vertex 1\nproperty float x\nproperty float y\n"
                                                          "property float z\nelement nothing 9223372036854775807\n")
                                              + "1 2 3";
    }

    void countsBeyondTheFile()
    {
        QFETCH(QByteArray, file);
        const Read r = readPly(file);
        // Either code will do, as the three files differ in whether something is really missing.
        // What matters is that the read ends and the one vertex present is kept.
        QVERIFY(r.code == ply::UnexpectedEof || r.code == ply::NoError);
        QCOMPARE(r.mesh.vertexCount, 1);
        // The capacity shows how much was reserved, which the size alone would not reveal.
        QVERIFY(r.mesh.vertices.capacity() < 1000);
        QCOMPARE(position(r.mesh, 0), korm::Point3f(1, 2, 3));
    }

    void texturesAndWedges()
    {
        // Texture names come from header comments and run to the end of the line, so "bump
        // map.png" keeps its space. Both keywords add to the same list in the order of the file.
        const QByteArray file = header("ascii", "comment TextureFile bricks.png\ncomment TextureNormalFile bump map.png\n"
                                                "element vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
                                                "element face 1\nproperty list uchar int vertex_indices\n"
                                                "property list uchar float texcoord\nproperty int texnumber\n")
                              + "0 0 0\n1 0 0\n0 1 0\n3 0 1 2 6 0 0 1 0 0 1 1\n";
        const Read r = readPly(file);
        QCOMPARE(r.code, 0);
        QCOMPARE(r.mesh.textures, QStringList({"bricks.png", "bump map.png"}));
        const korm::CFace &f = r.mesh.faces[0];
        // The six numbers are u and v for each corner in turn: (0,0), (1,0) and (0,1). The last
        // number of the record is texnumber, which ends up in the wedge's n.
        QCOMPARE(f.wedge[1].u, 1.0f);
        QCOMPARE(f.wedge[2].v, 1.0f);
        QCOMPARE(f.wedge[0].n, int16_t(1));
    }

    void stripsAndGrids()
    {
        // A strip of four vertices, a restart, and a strip of three: three triangles,
        // every other one turned so that all face the same way.
        const QByteArray vertices = "element vertex 6\nproperty float x\nproperty float y\nproperty float z\n";
        const QByteArray positions = "0 0 0\n0 1 0\n1 0 0\n1 1 0\n2 0 0\n2 1 0\n";
        // The eight items are four indices, the marker and three more. The corners 0 1 2 run
        // clockwise, 1 2 3 would run the other way and is turned, and after the restart 2 3 4 is
        // clockwise again without turning. If the alternation carried on across the marker, the
        // last face could come out reversed.
        Read r = readPly(header("ascii", vertices + "element tristrips 1\nproperty list int int vertex_indices\n")
                         + positions + "8 0 1 2 3 -1 2 3 4\n");
        QCOMPARE(r.code, 0);
        QCOMPARE(r.mesh.faceCount, 3);
        for (const korm::CFace &f : r.mesh.faces)
            QCOMPARE(f.normal[2], -1.0f);

        // A 3 x 2 grid with a hole at the last point: two full cells would make
        // four triangles; the second cell keeps one.
        r = readPly(header("ascii", "obj_info num_cols 3\nobj_info num_rows 2\n" + vertices
                                        + "element range_grid 6\nproperty list uchar int vertex_indices\n")
                    + positions + "1 0\n1 2\n1 4\n1 1\n1 3\n0\n");
        QCOMPARE(r.code, 0);
        // Each record holds the index of one grid point, or a count of zero for a hole. The rows
        // are 0 2 4 and 1 3 with a hole at the end. The first cell has all its corners and gives
        // two triangles; the second, with 2, 4 and 3, gives one.
        QCOMPARE(r.mesh.faceCount, 3);
    }

    // The restart marker is -1, which a uint list stores as 4294967295.
    void stripRestart_data()
    {
        QTest::addColumn<QByteArray>("file");
        const QByteArray vertices = "element vertex 6\nproperty float x\nproperty float y\nproperty float z\n";
        const QByteArray positions = "0 0 0\n0 1 0\n1 0 0\n1 1 0\n2 0 0\n2 1 0\n";
        // Both types describe the same strip, and only the way the marker is written differs. Read
        // as an ordinary index, 4294967295 would lie far beyond the six vertices.
        for (const char *type : {"int", "uint"}) {
            const QByteArray strips = QByteArray("element tristrips 1\nproperty list int ") + type + " vertex_indices\n";
            QTest::addRow("ascii %s", type)
                << header("ascii", vertices + strips) + positions
                       + (qstrcmp(type, "int") == 0 ? "8 0 1 2 3 -1 2 3 4\n" : "8 0 1 2 3 4294967295 2 3 4\n");
        }
        QByteArray binary = header("binary_little_endian",
                                   vertices + "element tristrips 1\nproperty list int uint vertex_indices\n");
        appendLE(binary, {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 2.0f, 0.0f, 0.0f, 2.0f, 1.0f, 0.0f});
        appendLE(binary, int32_t(8));
        // All bits set is -1 as a signed and 4294967295 as an unsigned 32-bit integer, so the
        // bytes of the marker are the same for either type.
        appendLE(binary, {0u, 1u, 2u, 3u, 0xffffffffu, 2u, 3u, 4u});
        QTest::newRow("binary uint") << binary;
    }

    void stripRestart()
    {
        QFETCH(QByteArray, file);
        const Read r = readPly(file);
        QCOMPARE(r.code, 0);
        QCOMPARE(r.mesh.faceCount, 3);
        // The third face is the first after the restart, so it must start from vertex 2 in the
        // order given, as (2,3,4).
        QCOMPARE(r.mesh.faces[2].v[0], 2u);
        QCOMPARE(r.mesh.faces[2].v[2], 4u);
    }

    // Faces of only the index list are read on a fast path; with one more
    // property the same faces take the general one. Both must agree.
    void plainFacesReadAsAnyOther_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QList<QByteArray>>("faces"); // ASCII records, or binary ones as text
        QTest::newRow("triangles") << "ascii" << QList<QByteArray>{"3 0 1 2", "3 2 3 0"};
        // The quad breaks a run of triangles, so the reader has to deal with it and find its place
        // again for the face behind it.
        QTest::newRow("a quad among triangles") << "ascii" << QList<QByteArray>{"3 0 1 2", "4 0 1 2 3", "3 1 2 3"};
        QTest::newRow("index past the vertices") << "ascii" << QList<QByteArray>{"3 0 1 2", "3 0 1 4", "3 1 2 3"};
        QTest::newRow("negative index") << "ascii" << QList<QByteArray>{"3 0 1 2", "3 0 -1 2"};
        // The numbers carry signs, decimal points and leading zeros. Whatever the general path
        // makes of them, the fast one has to make the same.
        QTest::newRow("numbers in other forms") << "ascii" << QList<QByteArray>{"+3 0 1 2", "3.0 1 2 3", "3 0 1.0 2", "3 00 01 0002"};
        QTest::newRow("blanks") << "ascii" << QList<QByteArray>{"3\t0  1\r\n2", "  3 0 1 2  "};
        // Both last indices have twenty digits. The first is just 2 behind zeros, while the second
        // is greater than 2 to the power of 64 and overflows any 64-bit integer, so counting
        // digits alone can't tell them apart.
        QTest::newRow("twenty digits") << "ascii" << QList<QByteArray>{"3 0 1 00000000000000000002", "3 0 1 99999999999999999999"};
        QTest::newRow("binary triangles") << "binary_little_endian" << QList<QByteArray>{"3 0 1 2", "3 2 3 0"};
        QTest::newRow("binary mixed") << "binary_big_endian" << QList<QByteArray>{"3 0 1 2", "4 0 1 2 3", "2 0 1", "3 1 2 3"};
        // With four vertices, 4 is the first index out of range.
        QTest::newRow("binary bad indices") << "binary_little_endian" << QList<QByteArray>{"3 0 1 2", "3 0 -1 2", "3 0 4 2"};
    }

    void plainFacesReadAsAnyOther()
    {
        QFETCH(QString, format);
        QFETCH(QList<QByteArray>, faces);
        const bool ascii = format == "ascii";
        Read reads[2];
        // The flag decides whether the header declares the additional property and also serves as
        // the index into reads: 0 for the plain file, 1 for the one with quality.
        for (const bool extra : {false, true}) {
            QByteArray file = header(qPrintable(format), "element vertex 4\nproperty float x\nproperty float y\nproperty float z\n"
                                                         "element face " + QByteArray::number(faces.size())
                                                             + "\nproperty list uchar int vertex_indices\n"
                                                             + (extra ? "property uchar quality\n" : ""));
            const float positions[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
            for (float p : positions) {
                if (ascii) {
                    // The coordinates all go on one line, as ASCII records are separated by blanks
                    // of any kind and not by line.
                    file += QByteArray::number(p) + ' ';
                } else if (format == "binary_big_endian") {
                    appendBE(file, p);
                } else {
                    appendLE(file, p);
                }
            }
            for (const QByteArray &face : faces) {
                if (ascii) {
                    // The newline comes before each face and so also ends the line of coordinates.
                    // The 7 is the value of the additional property.
                    file += '\n' + face + (extra ? " 7" : "");
                    continue;
                }
                // For the binary formats the text of a face is only notation: its first number
                // becomes the one-byte count and the others four-byte indices, in the byte order
                // of the row.
                const QList<QByteArray> numbers = face.split(' ');
                file.append(char(numbers[0].toInt()));
                for (qsizetype i = 1; i < numbers.size(); ++i) {
                    if (format == "binary_big_endian")
                        appendBE(file, int32_t(numbers[i].toInt()));
                    else
                        appendLE(file, int32_t(numbers[i].toInt()));
                }
                if (extra)
                    file.append(char(7));
            }
            if (ascii)
                file += '\n';
            reads[extra] = readPly(file);
        }
        // The two codes are compared with each other and not with a fixed value, so the table can
        // mix valid and faulty faces without stating a result for each.
        QCOMPARE(reads[0].code, reads[1].code);
        QCOMPARE(reads[0].mesh.faces.size(), reads[1].mesh.faces.size());
        // Two empty meshes would agree without proving anything, so at least one face is required.
        // Each row therefore needs a face that can be read.
        QVERIFY(!reads[0].mesh.faces.empty());
        // The comparison goes byte by byte over the whole face, so normals, flags, wedges and any
        // padding must be equal too. A member left unset on one of the paths could make this fail.
        for (size_t f = 0; f < reads[0].mesh.faces.size(); ++f)
            QVERIFY(std::memcmp(&reads[0].mesh.faces[f], &reads[1].mesh.faces[f], sizeof(korm::CFace)) == 0);
    }

    void camera()
    {
        // The record follows the order of the properties: viewpoint, three axes of three numbers,
        // focal length, scale, centre, viewport and four distortion terms, 23 numbers in all.
        const QByteArray file = header("ascii", "element camera 1\nproperty float view_px\nproperty float view_py\n"
                                                "property float view_pz\nproperty float x_axisx\nproperty float x_axisy\n"
                                                "property float x_axisz\nproperty float y_axisx\nproperty float y_axisy\n"
                                                "property float y_axisz\nproperty float z_axisx\nproperty float z_axisy\n"
                                                "property float z_axisz\nproperty float focal\nproperty float scalex\n"
                                                "property float scaley\nproperty float centerx\nproperty float centery\n"
                                                "property int viewportx\nproperty int viewporty\nproperty float k1\n"
                                                "property float k2\nproperty float k3\nproperty float k4\n"
                                                "element vertex 1\nproperty float x\nproperty float y\nproperty float z\n")
                              + "1 2 3 0 1 0 -1 0 0 0 0 1 35 0.01 0.02 320 240 640 480 0.1 0.2 0 0\n5 6 7\n";
        const Read r = readPly(file);
        QCOMPARE(r.code, 0);
        const korm::Shotf &c = r.mesh.camera;
        QCOMPARE(c.viewpoint, korm::Point3f(1, 2, 3));
        // The rotation is stored in rows of four with one axis to a row. So x_axisy lands at index
        // 1, y_axisx at 4 and z_axisz at 10.
        QCOMPARE(c.rotation[1], 1.0f);
        QCOMPARE(c.rotation[4], -1.0f);
        QCOMPARE(c.rotation[10], 1.0f);
        QCOMPARE(c.FocalMm, 35.0f);
        QCOMPARE(c.ViewportPx, korm::Point2i(640, 480));
        QCOMPARE(c.CenterPx.x, 320.0f);
        QCOMPARE(c.distortionK[1], 0.2f);
        // The vertex comes after the camera in the file, so it can only be right if the camera
        // record was read to its exact end.
        QCOMPARE(position(r.mesh, 0), korm::Point3f(5, 6, 7));
    }

    // Faces before vertices: the polygon is fanned, having no geometry yet.
    void facesBeforeVertices()
    {
        const QByteArray file = header("ascii", "element face 1\nproperty list uchar int vertex_indices\n"
                                                "element vertex 4\nproperty float x\nproperty float y\nproperty float z\n")
                              + "4 0 1 2 3\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n";
        const Read r = readPly(file);
        QCOMPARE(r.code, 0);
        QCOMPARE(r.mesh.faceCount, 2);
        // A fan over 0 1 2 3 gives (0,1,2) and (0,2,3), so the second triangle ends in 3.
        QCOMPARE(r.mesh.faces[1].v[2], 3u);
    }

    // The window of a file input is smaller than a record here and tokens cross its edge.
    void smallWindow()
    {
        QByteArray text = header("ascii", "element vertex 300\nproperty float x\nproperty float y\nproperty float z\n");
        // The fraction .125 is an eighth and exact in a float, so the comparison at the end needs
        // no tolerance. The varying number of digits moves the tokens against the edge of the
        // window from record to record.
        for (int i = 0; i < 300; ++i)
            text += QByteArray::number(i) + ".125 " + QByteArray::number(-i) + " 7\n";
        // The buffer reads from text without owning it, so text has to stay alive and unchanged
        // until the import is done.
        QBuffer buffer(&text);
        buffer.open(QIODevice::ReadOnly);
        // The second argument sets the window to 16 bytes, so the input has to be refilled
        // hundreds of times and tokens cut in two must be joined correctly.
        korm::ByteInput in(&buffer, 16);
        korm::PolyMesh mesh;
        QCOMPARE(korm::importBytes(mesh, MeshFormat::PLY, in), 0);
        QCOMPARE(mesh.vertexCount, 300);
        // Looking at the last vertex is telling, because a token split wrongly anywhere earlier
        // would shift all the values behind it.
        QCOMPARE(position(mesh, 299), korm::Point3f(299.125f, -299, 7));
    }
};

TORVEX_REGISTER_TEST(TestPlyReader);

#include "tst_PlyReader.moc"
