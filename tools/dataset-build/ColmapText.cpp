/*
 * Parses the text form of a sparse model into the same Reconstruction as the binary readers. Lines
 * hands out one line at a time and counts them for error messages, Words cuts a line into checked
 * numbers and names, and each parser builds one record per data line, or per pair of lines for
 * images. No record count is stored, so a parser ends when the data lines run out. Cameras and
 * points have to be read before images, which look up their camera and pass their observations to
 * PointIds.
 */
#include "ColmapText.h"

#include "LensModel.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Walks borrowed text, which must outlive it and the lines it returns. number() is the 1-based
// number of the line last handed out, or 0 before the first.
class Lines {
public:
    explicit Lines(std::string_view text) : m_text(text) {}
    bool atEnd() const { return m_at >= m_text.size(); }
    int number() const { return m_number; }
    // Past the end, lines read as empty.
    std::string_view next()
    {
        ++m_number;
        if (atEnd())
            return {};
        // Without a newline find() gives npos, and the minimum turns that into the end of the
        // text. For the text "a" end is 1 and m_at becomes 2, one past the size, which is why
        // atEnd() compares with >=.
        const std::size_t end = std::min(m_text.find('\n', m_at), m_text.size());
        std::string_view line = m_text.substr(m_at, end - m_at);
        // Drops the carriage return of CRLF line ends, which would otherwise stick to the last
        // word.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        m_at = end + 1;
        return line;
    }
    // The next line that is neither empty nor a comment; false at the end.
    bool nextData(std::string_view &line)
    {
        while (!atEnd()) {
            line = next();
            // A # counts as a comment mark also after leading blanks, but not after other text on
            // the line.
            const std::size_t first = line.find_first_not_of(" \t");
            if (first != std::string_view::npos && line[first] != '#')
                return true;
        }
        return false;
    }

private:
    std::string_view m_text;
    std::size_t m_at = 0;
    int m_number = 0;
};

// Pieces of a line between runs of blanks and tabs.
class Words {
public:
    explicit Words(std::string_view line) : m_line(line) {}
    bool next(std::string_view &word)
    {
        const std::size_t from = m_line.find_first_not_of(" \t", m_at);
        if (from == std::string_view::npos) {
            m_at = m_line.size();
            return false;
        }
        const std::size_t to = std::min(m_line.find_first_of(" \t", from), m_line.size());
        word = m_line.substr(from, to - from);
        m_at = to;
        return true;
    }
    bool real(double &value)
    {
        std::string_view word;
        if (!next(word))
            return false;
        // The whole word must be used up: "1.5x" stops at the x and fails. from_chars ignores the
        // locale, so the decimal sign is a point everywhere. It accepts "nan" and "inf", hence the
        // isfinite test.
        const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
        return ec == std::errc() && end == word.data() + word.size() && std::isfinite(value);
    }
    bool integer(std::int64_t &value)
    {
        std::string_view word;
        if (!next(word))
            return false;
        // "12.0" fails because parsing stops at the point, and a number beyond 64 bits fails
        // through ec.
        const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
        return ec == std::errc() && end == word.data() + word.size();
    }
    bool done() const { return rest().empty(); }
    // The rest of the line without surrounding blanks.
    std::string_view rest() const
    {
        // m_at is at most the line's length, so substr() cannot throw. Blanks inside the rest
        // survive, which lets an image name contain them.
        std::string_view r = m_line.substr(m_at);
        const std::size_t from = r.find_first_not_of(" \t");
        if (from == std::string_view::npos)
            return {};
        r.remove_prefix(from);
        return r.substr(0, r.find_last_not_of(" \t") + 1);
    }

private:
    std::string_view m_line;
    std::size_t m_at = 0;
};

bool fail(QString &error, const char *file, int line, const QString &what)
{
    error = QStringLiteral("%1 line %2: %3").arg(QLatin1String(file)).arg(line).arg(what);
    return false;
}

}

bool parseColmapCamerasText(std::string_view text, Reconstruction &reconstruction, QString &error)
{
    Lines lines(text);
    std::string_view line;
    // A text without data lines is accepted and adds nothing.
    while (lines.nextData(line)) {
        Words words(line);
        ReconCamera camera;
        std::string_view model;
        if (!words.integer(camera.id) || !words.next(model) || !words.integer(camera.width)
            || !words.integer(camera.height))
            return fail(error, "cameras.txt", lines.number(), QStringLiteral("expected CAMERA_ID MODEL WIDTH HEIGHT PARAMS"));
        // Latin-1 gives every byte a character, so even a garbled name can be quoted in the
        // message.
        const QString modelName = QString::fromLatin1(model.data(), qsizetype(model.size()));
        camera.model = lensModelNumber(modelName);
        if (camera.model < 0)
            return fail(error, "cameras.txt", lines.number(), QStringLiteral("unknown camera model %1").arg(modelName));
        if (camera.width <= 0 || camera.height <= 0 || camera.width > maxPictureSide || camera.height > maxPictureSide)
            return fail(error, "cameras.txt", lines.number(), QStringLiteral("image size out of range"));
        double value = 0;
        // The <= lets one number too many be read, so that the size test below notices it. For a
        // model of four parameters a fifth number is stored, the loop stops at size 5, and 5 is
        // not 4. It also bounds how much a long line can allocate.
        while (!words.done() && int(camera.params.size()) <= lensParameterCount(camera.model) && words.real(value))
            camera.params.push_back(value);
        if (!words.done() || int(camera.params.size()) != lensParameterCount(camera.model))
            return fail(error, "cameras.txt", lines.number(),
                        QStringLiteral("%1 takes %2 numeric parameters").arg(modelName).arg(lensParameterCount(camera.model)));
        // Kept apart for the message, because the camera is moved from in the call below.
        const std::int64_t id = camera.id;
        if (!reconstruction.addCamera(std::move(camera)))
            return fail(error, "cameras.txt", lines.number(), QStringLiteral("camera %1 listed twice").arg(id));
    }
    return true;
}

bool parseColmapPointsText(std::string_view text, Reconstruction &reconstruction, PointIds &ids, QString &error)
{
    Lines lines(text);
    std::string_view line;
    while (lines.nextData(line)) {
        Words words(line);
        std::int64_t id = 0, colour[3] = {};
        ReconPoint point;
        bool ok = words.integer(id) && words.real(point.position.x) && words.real(point.position.y)
            && words.real(point.position.z);
        // Checked at full width before narrowing; 256 would otherwise wrap to 0 in a std::uint8_t.
        for (std::int64_t &c : colour)
            ok = ok && words.integer(c) && c >= 0 && c <= 255;
        if (!ok)
            return fail(error, "points3D.txt", lines.number(), QStringLiteral("expected POINT3D_ID X Y Z R G B ERROR TRACK"));
        // The rest of the line, reprojection error and track, is left unread.
        for (int c = 0; c < 3; ++c)
            point.colour[std::size_t(c)] = std::uint8_t(colour[c]);
        // Registered before push_back, while the size still equals the new point's index.
        if (!ids.add(id, int(reconstruction.points.size())))
            return fail(error, "points3D.txt", lines.number(), QStringLiteral("point %1 listed twice").arg(id));
        reconstruction.points.push_back(point);
    }
    return true;
}

bool parseColmapImagesText(std::string_view text, const PointIds &ids, Reconstruction &reconstruction,
                           QString &error)
{
    Lines lines(text);
    std::string_view line;
    while (lines.nextData(line)) {
        Words words(line);
        ReconImage image;
        bool ok = words.integer(image.id);
        for (double &q : image.q)
            ok = ok && words.real(q);
        ok = ok && words.real(image.t.x) && words.real(image.t.y) && words.real(image.t.z) && words.integer(image.camera);
        // Taken as the remainder of the line rather than as a word, since file names may contain
        // blanks.
        const std::string_view name = words.rest();
        if (!ok || name.empty())
            return fail(error, "images.txt", lines.number(), QStringLiteral("expected IMAGE_ID QW QX QY QZ TX TY TZ CAMERA_ID NAME"));
        image.name = QString::fromUtf8(name.data(), qsizetype(name.size()));
        if (!reconstruction.camera(image.camera))
            return fail(error, "images.txt", lines.number(), QStringLiteral("image %1 names camera %2, which is not in cameras.txt")
                                                                 .arg(image.id).arg(image.camera));
        // The observations follow on the next line, which is empty for an image without any.
        Words observations(lines.next());
        double x = 0, y = 0;
        std::int64_t point = 0;
        // The line was taken with next(), because nextData() would skip an empty one and read the
        // following image's header as triples. A line of seven words gives two triples, then fails
        // in the third round for want of a y.
        while (!observations.done()) {
            if (!observations.real(x) || !observations.real(y) || !observations.integer(point))
                return fail(error, "images.txt", lines.number(), QStringLiteral("expected X Y POINT3D_ID triples"));
            // The measured position is parsed for its form and dropped; the point's id is what
            // counts.
            ids.observe(point, image.points);
        }
        PointIds::finish(image.points);
        reconstruction.images.push_back(std::move(image));
    }
    return true;
}
