/*
 * Turns the command line into a BuildOptions and supplies the matching help text. The parser walks
 * the arguments once, with each option consuming its own values by advancing the shared index, and
 * gathers everything else as positional arguments. Checks that depend on the whole line, namely
 * the positional count and the pairing of the map options, come after the loop. On failure it
 * returns false with a message in error, and options may then be partly filled.
 */
#include "BuildOptions.h"

#include <cmath>

QString usageText()
{
    // The parser does not read this text, so option names and value counts must be kept in step
    // with it by hand. Fields of options that are not given stay untouched there, so the defaults
    // named here are not set by the parser.
    return QStringLiteral(
        "Usage: dataset-build RECONSTRUCTION OUTDIR [options]\n"
        "  RECONSTRUCTION  a sparse model folder (cameras, images, points3D as .bin or .txt) or an NVM file\n"
        "  OUTDIR          the dataset folder to write (dataset.qdx, photos/, thumbs/, the model)\n"
        "  --images DIR    where the photographs are (default: searched beside the reconstruction)\n"
        "  --mesh FILE     the model to show (PLY, OBJ, OFF, STL); default the reconstruction's points\n"
        "  --model N       the model of an NVM file with several (default the largest)\n"
        "  --collections one|folder|camera   photographs in one collection, or by sub-folder or camera (two at most)\n"
        "  --map PICTURE --map-corners LON1 LAT1 LON2 LAT2   a map for the minimap, north-west and south-east corners\n"
        "  --start NAME    the photograph the viewer starts at (default the first by capture time)\n"
        "  --jobs N        threads working on photographs (default all cores)\n"
        "  --force         write into a non-empty folder that is not an earlier build\n");
}

bool parseBuildOptions(const QStringList &arguments, BuildOptions &options, QString &error)
{
    QStringList positional;
    for (int i = 0; i < arguments.size(); ++i) {
        // This reference stays on the option while i moves on to its values, so messages still
        // name the option.
        const QString &a = arguments[i];
        // Takes the next argument as the value, whatever it looks like, and advances i so that the
        // loop does not see it again.
        const auto value = [&](QString &target) {
            if (i + 1 >= arguments.size()) {
                error = QStringLiteral("%1 needs a value").arg(a);
                return false;
            }
            target = arguments[++i];
            return true;
        };
        const auto integer = [&](int &target, int least) {
            QString text;
            if (!value(text))
                return false;
            bool ok = false;
            // toInt() gives 0 on failure, which would pass for --model with its minimum of 0; the
            // ok flag is what rejects text such as "two".
            target = text.toInt(&ok);
            if (!ok || target < least) {
                error = QStringLiteral("%1 takes a whole number of at least %2, not \"%3\"").arg(a).arg(least).arg(text);
                return false;
            }
            return true;
        };
        bool ok = true;
        if (a == QLatin1String("--images"))
            ok = value(options.images);
        else if (a == QLatin1String("--mesh"))
            ok = value(options.mesh);
        else if (a == QLatin1String("--model"))
            ok = integer(options.nvmModel, 0);
        else if (a == QLatin1String("--jobs"))
            ok = integer(options.jobs, 1);
        else if (a == QLatin1String("--start"))
            ok = value(options.start);
        else if (a == QLatin1String("--map"))
            ok = value(options.map);
        else if (a == QLatin1String("--force"))
            options.force = true;
        else if (a == QLatin1String("--collections")) {
            QString kind;
            ok = value(kind);
            // If the value is missing, ok is false and no branch runs; the check at the end of the
            // loop body then returns with the message already set.
            if (ok && kind == QLatin1String("one"))
                options.grouping = Grouping::One;
            else if (ok && kind == QLatin1String("folder"))
                options.grouping = Grouping::Folder;
            else if (ok && kind == QLatin1String("camera"))
                options.grouping = Grouping::Camera;
            else if (ok) {
                error = QStringLiteral("--collections takes one, folder or camera, not \"%1\"").arg(kind);
                return false;
            }
        } else if (a == QLatin1String("--map-corners")) {
            // Four values must follow: with the option at index 2, the last is at index 6, so at
            // least 7 arguments are needed. Testing this first keeps the loop below in range.
            if (i + 4 >= arguments.size()) {
                error = QStringLiteral("--map-corners needs LON1 LAT1 LON2 LAT2");
                return false;
            }
            for (int k = 0; k < 4; ++k) {
                // Values are consumed here, so a negative one such as -3.5 never reaches the
                // positional list.
                const double v = arguments[++i].toDouble(&ok);
                // Even positions are longitudes, odd ones latitudes: 95 is accepted as LON1 but
                // refused as LAT1.
                const double limit = k % 2 == 0 ? 180 : 90;
                if (!ok || !std::isfinite(v) || std::fabs(v) > limit) {
                    error = QStringLiteral("--map-corners: \"%1\" is not a %2 in degrees")
                                .arg(arguments[i], k % 2 == 0 ? QStringLiteral("longitude") : QStringLiteral("latitude"));
                    return false;
                }
                options.mapCorners[k] = v;
            }
            options.hasMapCorners = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            error = QStringLiteral("unknown option %1").arg(a);
            return false;
        } else {
            positional << a;
        }
        if (!ok)
            return false;
    }
    if (positional.size() != 2) {
        error = QStringLiteral("expected RECONSTRUCTION and OUTDIR, got %1 arguments").arg(positional.size());
        return false;
    }
    // Both sides are true when neither option was given and false when both were, so they differ
    // only when one is missing. An empty --map value counts as not given.
    if (options.map.isEmpty() != !options.hasMapCorners) {
        error = QStringLiteral("--map and --map-corners go together");
        return false;
    }
    // Assigned only after every check has passed, and in order: the reconstruction comes first,
    // then the output folder, with options allowed between them.
    options.reconstruction = positional[0];
    options.outdir = positional[1];
    return true;
}
