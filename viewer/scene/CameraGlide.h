#pragma once
// A smooth move of the navigation camera from one camera to another: the
// viewpoint along the straight path with the speed easing in and out, the
// orientation turned along the shortest arc. Its length in time grows with
// the distance covered, relative to the size of the scene, so that a step to
// a neighbour is quick and a flight across the scene stays short. Times are
// wall-clock milliseconds from any fixed origin.
#include <korm/Shot.h>

#include <QtGlobal>

class CameraGlide {
public:
    static constexpr double shortestSeconds = 0.4;
    static constexpr double longestSeconds = 1.5;

    CameraGlide(const korm::Shotf &from, const korm::Shotf &to, float sceneExtent, qint64 startMs);

    // shortestSeconds for no distance, growing linearly to longestSeconds at
    // the scene's extent and no further.
    static double durationSeconds(float distance, float sceneExtent);
    // 0 at 0, 1 at 1, increasing, with zero speed at both ends.
    static double eased(double t);

    // The camera at `nowMs`: the start before the glide, the destination
    // itself (with its intrinsics) from its end on; the destination's
    // intrinsics in between.
    korm::Shotf at(qint64 nowMs) const;
    bool finishedAt(qint64 nowMs) const;
    const korm::Shotf &destination() const { return to; }

private:
    korm::Shotf from;
    korm::Shotf to;
    qint64 startMs;
    qint64 lengthMs;
};
