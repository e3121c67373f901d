/*
 * Builds a small synthetic reconstruction with known geometry and writes it out in COLMAP's text
 * and binary forms, along with matching pictures. sampleModel makes the cameras, images and
 * points; the writers and photograph all take pixel positions from projectPixel, so the recorded
 * measurements and the drawn spots agree. writeExif adds metadata to a picture that already exists
 * on disk, so the photographs have to be saved first. spotCentre works the other way and finds a
 * drawn spot again in a picture, with the same half-pixel convention as photograph.
 */
#include "ColmapFixture.h"

#include <NvmWriter.h>
#include <SampleCameras.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <exiv2/exiv2.hpp>

#include <cmath>
#include <memory>

namespace fixture {

namespace {

const int sampleSeed = 11;

// Rotation matrix of a unit quaternion.
void rotationOf(const std::array<double, 4> &q, double r[3][3])
{
    // The scalar part comes first in q. Nothing is normalised here, and the rest of the code uses
    // the transpose of this matrix as its inverse, which holds only for a quaternion of unit
    // length.
    const double w = q[0], x = q[1], y = q[2], z = q[3];
    r[0][0] = 1 - 2 * (y * y + z * z);
    r[0][1] = 2 * (x * y - w * z);
    r[0][2] = 2 * (x * z + w * y);
    r[1][0] = 2 * (x * y + w * z);
    r[1][1] = 1 - 2 * (x * x + z * z);
    r[1][2] = 2 * (y * z - w * x);
    r[2][0] = 2 * (x * z - w * y);
    r[2][1] = 2 * (y * z + w * x);
    r[2][2] = 1 - 2 * (x * x + y * y);
}

// The lens models by their definitions: normalised (u, v) to pixel.
korm::Point3d lensPixel(const Camera &c, double u, double v)
{
    const std::vector<double> &p = c.params;
    double fx, fy, cx, cy, du = u, dv = v;
    const double r2 = u * u + v * v;
    // These three models have a single focal length, so the principal point starts at p[1] and the
    // distortion at p[3]. For the others it starts at p[2], with distortion from p[4]. Worked
    // example with camera 3 of the sample at u = 0.38, v = -0.22: r2 is 0.1928, the factor 1 -
    // 0.12 * 0.1928 is 0.97686, and x becomes 136 * 0.37121 + 81, about 131.48.
    if (c.model == QLatin1String("SIMPLE_PINHOLE") || c.model == QLatin1String("SIMPLE_RADIAL")
        || c.model == QLatin1String("RADIAL")) {
        fx = fy = p[0];
        cx = p[1];
        cy = p[2];
        if (c.model == QLatin1String("SIMPLE_RADIAL")) {
            du = u * (1 + p[3] * r2);
            dv = v * (1 + p[3] * r2);
        } else if (c.model == QLatin1String("RADIAL")) {
            du = u * (1 + p[3] * r2 + p[4] * r2 * r2);
            dv = v * (1 + p[3] * r2 + p[4] * r2 * r2);
        }
    } else {
        fx = p[0];
        fy = p[1];
        cx = p[2];
        cy = p[3];
        // PINHOLE matches none of the branches below and keeps du = u and dv = v, so it is left
        // undistorted.
        if (c.model == QLatin1String("OPENCV")) {
            const double k1 = p[4], k2 = p[5], p1 = p[6], p2 = p[7];
            const double radial = 1 + k1 * r2 + k2 * r2 * r2;
            du = u * radial + 2 * p1 * u * v + p2 * (r2 + 2 * u * u);
            dv = v * radial + p1 * (r2 + 2 * v * v) + 2 * p2 * u * v;
        } else if (c.model == QLatin1String("FULL_OPENCV")) {
            const double k1 = p[4], k2 = p[5], p1 = p[6], p2 = p[7], k3 = p[8], k4 = p[9], k5 = p[10], k6 = p[11];
            const double r4 = r2 * r2, r6 = r4 * r2;
            const double radial = (1 + k1 * r2 + k2 * r4 + k3 * r6) / (1 + k4 * r2 + k5 * r4 + k6 * r6);
            du = u * radial + 2 * p1 * u * v + p2 * (r2 + 2 * u * u);
            dv = v * radial + p1 * (r2 + 2 * v * v) + 2 * p2 * u * v;
        } else if (c.model == QLatin1String("OPENCV_FISHEYE")) {
            // The fisheye polynomial works on the angle from the optical axis, not on the distance
            // r. The direction of (u, v) is kept and only its length changes from r to thetaD.
            const double r = std::sqrt(r2), theta = std::atan(r);
            const double t2 = theta * theta;
            const double thetaD = theta * (1 + p[4] * t2 + p[5] * t2 * t2 + p[6] * t2 * t2 * t2 + p[7] * t2 * t2 * t2 * t2);
            // On the axis itself r is zero and the division would give NaN; the point then stays
            // where it is.
            du = r > 0 ? u * thetaD / r : u;
            dv = r > 0 ? v * thetaD / r : v;
        }
    }
    return {fx * du + cx, fy * dv + cy, 0};
}

Camera camera(int id, const char *model, std::vector<double> params)
{
    Camera c;
    c.id = id;
    c.model = QLatin1String(model);
    // The position in this list becomes modelNumber, which writeBinary stores in place of the
    // name, so the order is part of the file format: OPENCV gives 4 and FULL_OPENCV gives 6. The
    // loop bound has to follow the length of the list. A name not found here leaves modelNumber as
    // Camera initialises it.
    const char *const names[] = {"SIMPLE_PINHOLE", "PINHOLE", "SIMPLE_RADIAL", "RADIAL", "OPENCV", "OPENCV_FISHEYE",
                                 "FULL_OPENCV"};
    for (int i = 0; i < 7; ++i)
        if (c.model == QLatin1String(names[i]))
            c.modelNumber = i;
    c.params = std::move(params);
    return c;
}

}

Model sampleModel()
{
    Model model;
    const double f = 136;
    // Ids have to run from 1 in list order, because the functions below find a camera at index id
    // - 1. There is one camera for each model that lensPixel handles.
    model.cameras = {
        camera(1, "SIMPLE_PINHOLE", {f, 80, 60}),
        camera(2, "PINHOLE", {f, f * 1.02, 86.5, 55.25}),
        camera(3, "SIMPLE_RADIAL", {f, 81, 59, -0.12}),
        camera(4, "RADIAL", {f, 79, 61, -0.15, 0.05}),
        camera(5, "OPENCV", {f, f * 0.99, 82, 58, -0.1, 0.02, 0.002, -0.003}),
        camera(6, "OPENCV_FISHEYE", {f, f, 80.5, 60.5, 0.05, -0.02, 0.01, -0.005}),
        camera(7, "FULL_OPENCV", {f, f, 78, 62, -0.12, 0.03, 0.001, 0.002, -0.01, 0.05, -0.01, 0.005}),
    };
    SampleCameraCounts counts;
    counts.ground = 14;
    counts.oblique = 0;
    counts.width = 160;
    counts.height = 120;
    const SampleCameras sample(sampleSeed, counts);
    for (std::size_t i = 0; i < sample.photos().size(); ++i) {
        const korm::Shotd &shot = sample.photos()[i].camera;
        Image image;
        image.id = int(i) + 1;
        // Two successive images share a camera: i = 0 and 1 get camera 1, i = 12 and 13 get camera
        // 7. Fourteen photos thus use all seven cameras, and a fifteenth would refer to a camera
        // that does not exist.
        image.camera = int(i / 2) + 1;
        image.name = QStringLiteral("%1/%2.jpg").arg(i < 8 ? QStringLiteral("street") : QStringLiteral("square"),
                                                     sample.photos()[i].name);
        // The sample's NVM writer turns our camera frame into the tools' one (y down, looking along +z).
        image.q = nvmQuaternion(shot.rotation);
        double r[3][3];
        rotationOf(image.q, r);
        // t = -R * C, so that R * X + t equals R * (X - C) and the viewpoint itself maps to the
        // origin of the camera frame.
        for (int k = 0; k < 3; ++k)
            image.t[k] = -(r[k][0] * shot.viewpoint.x + r[k][1] * shot.viewpoint.y + r[k][2] * shot.viewpoint.z);
        // Points of its own, spread over the picture at different depths.
        const korm::Point3d centre = shot.viewpoint;
        int n = 0;
        for (double v : {-0.22, 0.22})
            for (double u : {-0.38, 0.0, 0.38}) {
                // Scaling u and v by the depth makes the point project back to exactly (u, v)
                // whatever its depth. The six depths run 8, 11, 14, 17, 20, 23. With camera 1, u =
                // 0.38 and v = 0.22 land at x = 131.68, y = 89.92, far enough from the other spots
                // not to blend with them.
                const double depth = 8 + 3 * (n++);
                const korm::Point3d inCamera(u * depth, v * depth, depth);
                korm::Point3d world;
                // The way back from camera to world: the transposed rotation, then the centre
                // added.
                for (int k = 0; k < 3; ++k)
                    world[k] = r[0][k] * inCamera.x + r[1][k] * inCamera.y + r[2][k] * inCamera.z + centre[k];
                // The index has to be taken before the point is appended. Each point is listed by
                // the one image it was made for, so its track has a single entry.
                image.points.push_back(int(model.points.size()));
                model.points.push_back({world, {200, 150 + n, 100}});
            }
        model.images.push_back(image);
    }
    return model;
}

// Solves t = -R * C for C with the transposed rotation, undoing the step in sampleModel that set
// t.
korm::Point3d centreOf(const Image &image)
{
    double r[3][3];
    rotationOf(image.q, r);
    korm::Point3d c;
    for (int k = 0; k < 3; ++k)
        c[k] = -(r[0][k] * image.t.x + r[1][k] * image.t.y + r[2][k] * image.t.z);
    return c;
}

// Takes the point into the camera frame, divides by its depth and applies the lens. The depth q[2]
// must not be zero; the sample's points are all at least 8 in front of their own camera.
korm::Point3d projectPixel(const Camera &camera, const Image &image, const korm::Point3d &p)
{
    double r[3][3];
    rotationOf(image.q, r);
    double q[3];
    for (int k = 0; k < 3; ++k)
        q[k] = r[k][0] * p.x + r[k][1] * p.y + r[k][2] * p.z + image.t[k];
    return lensPixel(camera, q[0] / q[2], q[1] / q[2]);
}

namespace {

// The images that measure a point: image id and the measurement's index.
std::vector<std::pair<int, int>> trackOf(const Model &model, int point)
{
    // A full search through the images, returned in image order. For example, point 7 is the
    // second point of image 2 and gives the pair (2, 1).
    std::vector<std::pair<int, int>> track;
    for (const Image &image : model.images)
        for (std::size_t k = 0; k < image.points.size(); ++k)
            if (image.points[k] == point)
                track.emplace_back(image.id, int(k));
    return track;
}

}

void writeText(const Model &model, const QString &folder)
{
    QDir().mkpath(folder);
    const auto open = [&](const char *name, QFile &file, QTextStream &out) {
        file.setFileName(folder + u'/' + QLatin1String(name));
        file.open(QIODevice::WriteOnly);
        out.setDevice(&file);
        // Seventeen significant digits are enough for a double to be read back to the same value;
        // the default of six would shift the geometry.
        out.setRealNumberPrecision(17);
    };
    // The files are declared before the streams so that they are destroyed after them: a
    // QTextStream flushes its remaining text on destruction and needs its device still alive.
    QFile camerasFile, pointsFile, imagesFile;
    QTextStream c, p, m;
    open("cameras.txt", camerasFile, c);
    c << "# Camera list with one line of data per camera:\n";
    for (const Camera &camera : model.cameras) {
        c << camera.id << ' ' << camera.model << ' ' << camera.width << ' ' << camera.height;
        // This p is a lens parameter and hides the points stream of the same name.
        for (double p : camera.params)
            c << ' ' << p;
        c << '\n';
    }
    open("points3D.txt", pointsFile, p);
    p << "# 3D point list\n";
    for (std::size_t i = 0; i < model.points.size(); ++i) {
        const Point &point = model.points[i];
        // Point ids are the index plus 100, here, in the image lines and in writeBinary. With
        // fewer than a hundred points no id is also a valid index, so mixing up the two shows.
        p << i + 100 << ' ' << point.position.x << ' ' << point.position.y << ' ' << point.position.z << ' '
          << point.colour[0] << ' ' << point.colour[1] << ' ' << point.colour[2] << " 0.5";
        for (const auto &[image, index] : trackOf(model, int(i)))
            p << ' ' << image << ' ' << index;
        p << '\n';
    }
    open("images.txt", imagesFile, m);
    m << "# Image list with two lines of data per image:\n";
    for (const Image &image : model.images) {
        m << image.id << ' ' << image.q[0] << ' ' << image.q[1] << ' ' << image.q[2] << ' ' << image.q[3] << ' '
          << image.t.x << ' ' << image.t.y << ' ' << image.t.z << ' ' << image.camera << ' ' << image.name << '\n';
        const Camera &camera = model.cameras[std::size_t(image.camera - 1)];
        // Tracks name a measurement by its position in this line, so the points must be written in
        // the order of image.points. The extra entry goes last for the same reason: put first, it
        // would shift every index by one.
        for (int point : image.points) {
            const korm::Point3d pixel = projectPixel(camera, image, model.points[std::size_t(point)].position);
            m << pixel.x << ' ' << pixel.y << ' ' << point + 100 << ' ';
        }
        m << "1.5 2.5 -1\n"; // a measurement of no point
    }
}

// Holds the same data as writeText, but field widths and order carry the meaning, so each integer
// is cast to its exact size before it is streamed.
void writeBinary(const Model &model, const QString &folder)
{
    QDir().mkpath(folder);
    const auto open = [&](const char *name, QFile &file, QDataStream &out) {
        file.setFileName(folder + u'/' + QLatin1String(name));
        file.open(QIODevice::WriteOnly);
        out.setDevice(&file);
        // QDataStream writes big-endian unless told otherwise.
        out.setByteOrder(QDataStream::LittleEndian);
        out.setFloatingPointPrecision(QDataStream::DoublePrecision);
    };
    QFile camerasFile, pointsFile, imagesFile;
    QDataStream c, p, m;
    open("cameras.bin", camerasFile, c);
    c << quint64(model.cameras.size());
    for (const Camera &camera : model.cameras) {
        c << qint32(camera.id) << qint32(camera.modelNumber) << quint64(camera.width) << quint64(camera.height);
        // No parameter count is written; a reader has to derive it from the model number.
        for (double v : camera.params)
            c << v;
    }
    open("points3D.bin", pointsFile, p);
    p << quint64(model.points.size());
    for (std::size_t i = 0; i < model.points.size(); ++i) {
        const Point &point = model.points[i];
        p << quint64(i + 100) << point.position.x << point.position.y << point.position.z << quint8(point.colour[0])
          << quint8(point.colour[1]) << quint8(point.colour[2]) << 0.5;
        const std::vector<std::pair<int, int>> track = trackOf(model, int(i));
        p << quint64(track.size());
        for (const auto &[image, index] : track)
            p << qint32(image) << qint32(index);
    }
    open("images.bin", imagesFile, m);
    m << quint64(model.images.size());
    for (const Image &image : model.images) {
        m << qint32(image.id) << image.q[0] << image.q[1] << image.q[2] << image.q[3] << image.t.x << image.t.y
          << image.t.z << qint32(image.camera);
        const QByteArray name = image.name.toUtf8();
        // The name is stored as its bytes and a terminating zero, hence the + 1. Streaming the
        // QByteArray with << would put a length in front instead.
        m.writeRawData(name.constData(), int(name.size()) + 1);
        // The count includes the unmatched measurement written after the loop: six points give 7.
        m << quint64(image.points.size() + 1);
        const Camera &camera = model.cameras[std::size_t(image.camera - 1)];
        for (int point : image.points) {
            const korm::Point3d pixel = projectPixel(camera, image, model.points[std::size_t(point)].position);
            m << pixel.x << pixel.y << qint64(point + 100);
        }
        m << 1.5 << 2.5 << qint64(-1);
    }
}

QImage photograph(const Model &model, const Image &image)
{
    const Camera &camera = model.cameras[std::size_t(image.camera - 1)];
    // Light is summed as doubles over a background of 50 and rounded only once at the end, so the
    // spots keep their sub-pixel position.
    std::vector<double> light(std::size_t(camera.width * camera.height), 50.0);
    for (int point : image.points) {
        const korm::Point3d pixel = projectPixel(camera, image, model.points[std::size_t(point)].position);
        for (int y = 0; y < camera.height; ++y)
            for (int x = 0; x < camera.width; ++x) {
                // Pixel x covers x to x + 1, so its centre is at x + 0.5. A lone spot peaks at up
                // to 250, below saturation; one pixel away from the peak it adds 200 * exp(-1 /
                // 4.5), about 160, giving 210.
                const double dx = x + 0.5 - pixel.x, dy = y + 0.5 - pixel.y;
                light[std::size_t(y * camera.width + x)] += 200 * std::exp(-(dx * dx + dy * dy) / (2 * 1.5 * 1.5));
            }
    }
    QImage picture(camera.width, camera.height, QImage::Format_RGB32);
    for (int y = 0; y < camera.height; ++y)
        for (int x = 0; x < camera.width; ++x) {
            // Overlapping spots can add up to more than 255 and are cut off there.
            const int v = std::min(255, int(std::lround(light[std::size_t(y * camera.width + x)])));
            picture.setPixel(x, y, qRgb(v, v, v));
        }
    return picture;
}

bool savePhotographs(const Model &model, const QString &folder)
{
    for (const Image &image : model.images) {
        const QString path = folder + u'/' + image.name;
        // Image names contain a folder such as street/, which has to exist before the picture can
        // be saved.
        QDir().mkpath(QFileInfo(path).path());
        // The first failure ends the run, and pictures saved before it stay on disk.
        if (!photograph(model, image).save(path, "JPEG", 98))
            return false;
    }
    return true;
}

// An empty time leaves the date alone, and a NaN latitude leaves out the whole position, longitude
// and altitude included. Any exception on the way, such as a file that cannot be opened, becomes
// false.
bool writeExif(const QString &path, const QString &time, double latitude, double longitude, double altitude)
{
    const auto rationalDms = [](double degrees) {
        // The sign is dropped here because the hemisphere goes into the separate Ref tags. As an
        // example, 48.5125 gives 48 degrees, 30 minutes and 45 seconds, written as 48/1 30/1
        // 450000/10000.
        degrees = std::fabs(degrees);
        const int d = int(degrees), m = int((degrees - d) * 60);
        const long s = std::lround(((degrees - d) * 60 - m) * 60 * 10000);
        return QStringLiteral("%1/1 %2/1 %3/10000").arg(d).arg(m).arg(s).toStdString();
    };
    try {
        const std::unique_ptr<Exiv2::Image> image(Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString()).release());
        // Existing metadata is read first so that writing puts it back together with the new tags.
        image->readMetadata();
        Exiv2::ExifData &exif = image->exifData();
        if (!time.isEmpty())
            exif["Exif.Photo.DateTimeOriginal"] = time.toStdString();
        if (!std::isnan(latitude)) {
            exif["Exif.GPSInfo.GPSLatitudeRef"] = latitude < 0 ? "S" : "N";
            exif["Exif.GPSInfo.GPSLatitude"] = rationalDms(latitude);
            exif["Exif.GPSInfo.GPSLongitudeRef"] = longitude < 0 ? "W" : "E";
            exif["Exif.GPSInfo.GPSLongitude"] = rationalDms(longitude);
            exif["Exif.GPSInfo.GPSAltitudeRef"] = Exiv2::byte(altitude < 0 ? 1 : 0);
            // Altitude is an unsigned fraction in hundredths, with its sign in the Ref tag: -12.34
            // becomes 1234/100 with Ref 1.
            exif["Exif.GPSInfo.GPSAltitude"] = Exiv2::URational(quint32(std::lround(std::fabs(altitude) * 100)), 100);
        }
        image->writeMetadata();
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

// Takes the brightness-weighted centre of the 11 by 11 pixels around (x, y). The whole window has
// to lie inside the picture. On false, cx and cy are left unchanged.
bool spotCentre(const QImage &image, double x, double y, double &cx, double &cy)
{
    double sum = 0, sx = 0, sy = 0;
    const int radius = 5;
    for (int py = int(std::floor(y)) - radius; py <= int(std::floor(y)) + radius; ++py)
        for (int px = int(std::floor(x)) - radius; px <= int(std::floor(x)) + radius; ++px) {
            if (px < 0 || py < 0 || px >= image.width() || py >= image.height())
                return false;
            // Subtracting 70 gives the background of 50 no weight, even with some JPEG noise on
            // it; otherwise it would pull the result towards the middle of the window.
            const double w = std::max(0.0, qGray(image.pixel(px, py)) - 70.0);
            sum += w;
            sx += w * (px + 0.5);
            sy += w * (py + 0.5);
        }
    // Too little light means there is no spot here; this also keeps the divisions below away from
    // zero.
    if (sum < 200)
        return false;
    cx = sx / sum;
    cy = sy / sum;
    return true;
}

}
