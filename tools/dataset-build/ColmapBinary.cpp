/*
 * Decodes the three binary files of a sparse model from memory into the cameras, points and images
 * of a Reconstruction. Each parser moves a Bytes cursor once through its buffer: it checks the
 * leading record count, decodes record after record and requires the last one to end exactly where
 * the data ends. Cameras and points have to be parsed before images, because an image must name a
 * known camera and its observations are resolved through the PointIds filled by the points parser.
 * On failure, records already added stay in the reconstruction.
 */
#include "ColmapBinary.h"

#include "LensModel.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A forward cursor over borrowed bytes; the buffer must outlive it and the views text() hands out.
// m_at stays at or below the size, so remaining() cannot wrap around.
class Bytes {
public:
    explicit Bytes(std::string_view bytes) : m_bytes(bytes) {}

    std::size_t remaining() const { return m_bytes.size() - m_at; }
    bool atEnd() const { return m_at == m_bytes.size(); }

    template <class T>
    bool read(T &value)
    {
        if (remaining() < sizeof(T))
            return false;
        // Converts from an address of whatever alignment, which matters because image names of odd
        // length shift all that follows them.
        value = qFromLittleEndian<T>(m_bytes.data() + m_at);
        m_at += sizeof(T);
        return true;
    }
    bool real(double &value)
    {
        // Going through an integer lets read() deal with the byte order; the bits are then copied
        // unchanged into the double. NaN and infinity count as failure.
        quint64 bits = 0;
        if (!read(bits))
            return false;
        std::memcpy(&value, &bits, sizeof value);
        return std::isfinite(value);
    }
    // A zero-terminated string.
    bool text(std::string_view &value)
    {
        const std::size_t end = m_bytes.find('\0', m_at);
        if (end == std::string_view::npos)
            return false;
        value = m_bytes.substr(m_at, end - m_at);
        m_at = end + 1;
        return true;
    }
    bool skip(std::size_t count)
    {
        if (remaining() < count)
            return false;
        m_at += count;
        return true;
    }
    // A record count, which must leave room for that many records of at least recordSize bytes.
    bool count(quint64 &value, std::size_t recordSize)
    {
        // Dividing avoids the overflow that value * recordSize could have. With 100 bytes left and
        // records of 24, a count of 4 passes and 5 fails.
        return read(value) && value <= remaining() / recordSize;
    }

private:
    std::string_view m_bytes;
    std::size_t m_at = 0;
};

// Returns false so that callers can return its result directly. Records are counted from 0 here.
bool fail(QString &error, const char *file, quint64 record, const QString &what)
{
    error = QStringLiteral("%1 record %2: %3").arg(QLatin1String(file)).arg(record).arg(what);
    return false;
}

bool failCount(QString &error, const char *file)
{
    error = QStringLiteral("%1: the record count does not fit the file").arg(QLatin1String(file));
    return false;
}

}

bool parseColmapCamerasBinary(std::string_view data, Reconstruction &reconstruction, QString &error)
{
    Bytes bytes(data);
    quint64 count = 0;
    // 24 bytes are the id and model (4 each) plus width and height (8 each); the parameters come
    // on top.
    if (!bytes.count(count, 24))
        return failCount(error, "cameras.bin");
    for (quint64 i = 0; i < count; ++i) {
        ReconCamera camera;
        qint32 id = 0, model = 0;
        quint64 width = 0, height = 0;
        if (!bytes.read(id) || !bytes.read(model) || !bytes.read(width) || !bytes.read(height))
            return fail(error, "cameras.bin", i, QStringLiteral("cut short"));
        // The record stores no parameter count; the model number alone decides how many doubles
        // follow.
        const int parameters = lensParameterCount(model);
        if (parameters < 0)
            return fail(error, "cameras.bin", i, QStringLiteral("unknown camera model number %1").arg(model));
        // Tested while still unsigned, so that the casts to signed below cannot turn a huge value
        // negative.
        if (width == 0 || height == 0 || width > quint64(maxPictureSide) || height > quint64(maxPictureSide))
            return fail(error, "cameras.bin", i, QStringLiteral("image size out of range"));
        camera.id = id;
        camera.model = model;
        camera.width = std::int64_t(width);
        camera.height = std::int64_t(height);
        camera.params.resize(std::size_t(parameters));
        for (double &p : camera.params)
            if (!bytes.real(p))
                return fail(error, "cameras.bin", i, QStringLiteral("parameters cut short or not finite"));
        if (!reconstruction.addCamera(std::move(camera)))
            return fail(error, "cameras.bin", i, QStringLiteral("camera %1 listed twice").arg(id));
    }
    // Bytes left over contradict the count as much as missing ones do.
    return bytes.atEnd() || failCount(error, "cameras.bin");
}

bool parseColmapPointsBinary(std::string_view data, Reconstruction &reconstruction, PointIds &ids, QString &error)
{
    Bytes bytes(data);
    quint64 count = 0;
    // id, position, colour, error and track length.
    constexpr std::size_t smallest = 8 + 24 + 3 + 8 + 8;
    if (!bytes.count(count, smallest))
        return failCount(error, "points3D.bin");
    // The count was checked against the bytes present, at 51 per point, so a forged count cannot
    // ask for unlimited memory.
    reconstruction.points.reserve(reconstruction.points.size() + count);
    for (quint64 i = 0; i < count; ++i) {
        quint64 id = 0, track = 0;
        ReconPoint point;
        // Once ok turns false, the && chains below read nothing more, and one test after the
        // record covers every field.
        bool ok = bytes.read(id) && bytes.real(point.position.x) && bytes.real(point.position.y)
            && bytes.real(point.position.z);
        for (std::uint8_t &c : point.colour)
            ok = ok && bytes.read(c);
        double reprojectionError = 0;
        // The error is read just to be checked and passed over. Track elements take 8 bytes each;
        // bounding track by division first keeps the multiplication from overflowing.
        ok = ok && bytes.real(reprojectionError) && bytes.read(track) && track <= bytes.remaining() / 8
            && bytes.skip(std::size_t(track) * 8);
        if (!ok)
            return fail(error, "points3D.bin", i, QStringLiteral("cut short or not finite"));
        // The size before push_back is the index this point is about to get.
        if (!ids.add(std::int64_t(id), int(reconstruction.points.size())))
            return fail(error, "points3D.bin", i, QStringLiteral("point %1 listed twice").arg(id));
        reconstruction.points.push_back(point);
    }
    return bytes.atEnd() || failCount(error, "points3D.bin");
}

bool parseColmapImagesBinary(std::string_view data, const PointIds &ids, Reconstruction &reconstruction,
                             QString &error)
{
    Bytes bytes(data);
    quint64 count = 0;
    // id, rotation, translation, camera, an empty name and the observation count.
    constexpr std::size_t smallest = 4 + 32 + 24 + 4 + 1 + 8;
    if (!bytes.count(count, smallest))
        return failCount(error, "images.bin");
    for (quint64 i = 0; i < count; ++i) {
        ReconImage image;
        qint32 id = 0, camera = 0;
        bool ok = bytes.read(id);
        for (double &q : image.q)
            ok = ok && bytes.real(q);
        ok = ok && bytes.real(image.t.x) && bytes.real(image.t.y) && bytes.real(image.t.z) && bytes.read(camera);
        std::string_view name;
        quint64 observations = 0;
        // An observation takes 24 bytes, two doubles and an id. This bound is why the loop below
        // can ignore the results of skip() and read().
        ok = ok && bytes.text(name) && bytes.read(observations) && observations <= bytes.remaining() / 24;
        if (!ok)
            return fail(error, "images.bin", i, QStringLiteral("cut short or not finite"));
        if (name.empty())
            return fail(error, "images.bin", i, QStringLiteral("image without a name"));
        image.id = id;
        image.camera = camera;
        image.name = QString::fromUtf8(name.data(), qsizetype(name.size()));
        if (!reconstruction.camera(image.camera))
            return fail(error, "images.bin", i, QStringLiteral("image %1 names camera %2, which is not in cameras.bin")
                                                    .arg(image.id).arg(image.camera));
        for (quint64 o = 0; o < observations; ++o) {
            // Signed, so that an id with all bits set arrives as -1, the text form's mark for a
            // measurement without a point.
            qint64 point = 0;
            bytes.skip(16); // the measured position
            bytes.read(point);
            ids.observe(point, image.points);
        }
        PointIds::finish(image.points);
        reconstruction.images.push_back(std::move(image));
    }
    return bytes.atEnd() || failCount(error, "images.bin");
}
