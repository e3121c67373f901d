/*
 * Writes cameras and sparse points as NVM text. writeNvm lists the photos first, with
 * nvmQuaternion converting their rotations, and then the points, whose measurements name a photo
 * by its position in that list. The order of the photos must therefore match the image numbers
 * used when the points were observed.
 */
#include "NvmWriter.h"

#include <QSaveFile>
#include <QTextStream>

#include <cmath>

namespace {

QString number(double value) { return QString::number(value, 'g', 10); }

}

std::array<double, 4> nvmQuaternion(const korm::Matrix44d &rotation)
{
    // The NVM camera's y and z axes are ours negated.
    double m[3][3];
    // Negating two rows keeps the determinant at +1, so the result is still a rotation. An
    // identity input gives the diagonal 1, -1, -1 with trace -1, which leads to the second branch:
    // s = 4 and q = (0, 1, 0, 0), half a turn round x.
    for (int c = 0; c < 3; ++c) {
        m[0][c] = rotation(0, c);
        m[1][c] = -rotation(1, c);
        m[2][c] = -rotation(2, c);
    }
    // The largest of w, x, y, z is found first, so the division is well conditioned.
    const double trace = m[0][0] + m[1][1] + m[2][2];
    std::array<double, 4> q;
    // In each branch s is four times the component stored as s / 4. For a true rotation the tests
    // make that component at least one half, so the divisor is at least 2.
    if (trace > 0) {
        const double s = 2 * std::sqrt(1 + trace);
        q = {s / 4, (m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s};
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        const double s = 2 * std::sqrt(1 + m[0][0] - m[1][1] - m[2][2]);
        q = {(m[2][1] - m[1][2]) / s, s / 4, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s};
    } else if (m[1][1] > m[2][2]) {
        const double s = 2 * std::sqrt(1 + m[1][1] - m[0][0] - m[2][2]);
        q = {(m[0][2] - m[2][0]) / s, (m[0][1] + m[1][0]) / s, s / 4, (m[1][2] + m[2][1]) / s};
    } else {
        const double s = 2 * std::sqrt(1 + m[2][2] - m[0][0] - m[1][1]);
        q = {(m[1][0] - m[0][1]) / s, (m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, s / 4};
    }
    return q;
}

bool writeNvm(const QString &path, const std::vector<NvmPhoto> &photos, const std::vector<ObservedPoint> &points,
              QString &error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("cannot create %1: %2").arg(path, file.errorString());
        return false;
    }
    QTextStream out(&file);
    out << "NVM_V3\n\n" << photos.size() << '\n';
    for (const NvmPhoto &photo : photos) {
        const korm::Shotd &c = photo.camera;
        const std::array<double, 4> q = nvmQuaternion(c.rotation);
        out << photo.path << '\t' << number(c.FocalMm / c.PixelSizeMm.x) << ' ' << number(q[0]) << ' '
            << number(q[1]) << ' ' << number(q[2]) << ' ' << number(q[3]) << ' ' << number(c.viewpoint.x) << ' '
            << number(c.viewpoint.y) << ' ' << number(c.viewpoint.z) << " 0 0\n";
    }
    // The number of points stands before the points themselves, so they are counted first. The
    // test must match the one that skips points below, or the count would be wrong.
    qsizetype seen = 0;
    for (const ObservedPoint &p : points)
        seen += p.measurements.size() >= 2;
    out << '\n' << seen << '\n';
    std::vector<int> features(photos.size(), 0); // each photo numbers its own features
    for (const ObservedPoint &p : points) {
        if (p.measurements.size() < 2)
            continue;
        out << number(p.position.x) << ' ' << number(p.position.y) << ' ' << number(p.position.z) << ' '
            << int(p.colour[0]) << ' ' << int(p.colour[1]) << ' ' << int(p.colour[2]) << ' ' << p.measurements.size();
        for (const Measurement &m : p.measurements) {
            const korm::Shotd &c = photos[size_t(m.image)].camera;
            // The feature number is used before it is raised, so a photo's first measurement gets
            // 0. With the centre at 512, an x of 600 is written as 88.
            out << ' ' << m.image << ' ' << features[size_t(m.image)]++ << ' ' << number(m.x - c.CenterPx.x) << ' '
                << number(m.y - c.CenterPx.y);
        }
        out << '\n';
    }
    // No further model follows.
    out << "\n0\n\n";
    // The stream buffers its text, so it is flushed before the status is read and the file
    // committed; otherwise the end of the text could be missing.
    out.flush();
    if (out.status() != QTextStream::Ok || !file.commit()) {
        error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}
