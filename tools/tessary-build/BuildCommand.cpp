/*
 * Runs one build from the command line to the summary line: the arguments are parsed, the patch
 * size and the two paths are checked, the input is read into an InputModel, and that model goes to
 * buildTessary with the options. Each stage returns at its first failure, so the cheap checks on
 * size and paths come before the model is read, and the output path is handed on only after it is
 * known to differ from the input.
 */
#include "BuildCommand.h"

#include "HierarchyBuilder.h"
#include "InputModelReader.h"
#include "TessaryBuilder.h"

#include <QFileInfo>

namespace tessary {

namespace {

const char usage[] =
    "Usage: tessary-build [--compress] [--patch-size N] input output.tessary\n"
    "Builds a multiresolution Tessary file from a mesh or point cloud (PLY, STL, OFF, OBJ or VMI).\n"
    "  --compress        store the patches compressed\n"
    "  --patch-size N    triangles (points of a cloud) per patch, 16 to 65535; default 8192\n";

struct Arguments {
    BuildOptions options;
    QString input;
    QString output;
    QString patchSizeText;
};

bool parse(const QStringList &arguments, Arguments &parsed)
{
    QStringList paths;
    bool patchSizeSeen = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == QLatin1String("--compress")) {
            parsed.options.compress = true;
        } else if (a == QLatin1String("--patch-size") && i + 1 < arguments.size() && !patchSizeSeen) {
            // Stepping i here consumes the value, so "-5" is taken as a size and not as an option.
            // It stays text so that the range message can quote it as typed.
            parsed.patchSizeText = arguments[++i];
            patchSizeSeen = true;
        } else if (a.startsWith(QLatin1Char('-')) && a != QLatin1String("-")) {
            // A second --patch-size, or one with no value after it, also ends up here because the
            // branch above declines both. A lone "-" counts as a path.
            return false;
        } else {
            paths << a;
        }
    }
    if (paths.size() != 2)
        return false;
    parsed.input = paths[0];
    parsed.output = paths[1];
    return true;
}

// The same file by another name (a link, "./", a different case of the
// folder on a case-blind disk) counts as the same path.
bool isSameFile(const QString &input, const QString &output)
{
    const QFileInfo in(input), out(output);
    // canonicalFilePath resolves links but is empty for a file that does not exist, so an output
    // still to be created is compared by absolute path.
    if (out.exists())
        return in.canonicalFilePath() == out.canonicalFilePath();
    return in.absoluteFilePath() == out.absoluteFilePath();
}

int fail(QTextStream &err, const QString &reason)
{
    err << "tessary-build: " << reason << '\n';
    return 1;
}

}

int runBuildCommand(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    Arguments parsed;
    if (!parse(arguments, parsed)) {
        err << usage;
        return 2;
    }
    // Null means the option was not given, and options.patchSize stays as BuildOptions set it.
    if (!parsed.patchSizeText.isNull()) {
        bool number = false;
        // toInt fails both for text that is no number and for one too large for int, so these get
        // the same message as 15 or 65536.
        const int size = parsed.patchSizeText.toInt(&number);
        if (!number || size < HierarchyBuilder::minPatchSize || size > HierarchyBuilder::maxPatchSize)
            return fail(err, QStringLiteral("patch size %1 is out of range (%2 to %3)")
                                 .arg(parsed.patchSizeText)
                                 .arg(HierarchyBuilder::minPatchSize)
                                 .arg(HierarchyBuilder::maxPatchSize));
        parsed.options.patchSize = size;
    }
    if (!QFileInfo::exists(parsed.input))
        return fail(err, QStringLiteral("%1: no such file").arg(parsed.input));
    if (isSameFile(parsed.input, parsed.output))
        return fail(err, QStringLiteral("the output %1 is the input; refusing to overwrite it").arg(parsed.output));

    InputModel model;
    QString error, warning;
    if (!readInputModel(parsed.input, model, error, warning))
        return fail(err, error);
    if (!warning.isEmpty())
        err << "tessary-build: warning: " << warning << '\n';
    BuildSummary summary;
    if (!buildTessary(model, parsed.output, parsed.options, summary, error))
        return fail(err, error);
    out << parsed.output << ": " << summary.nodes << " nodes, " << summary.patches << " patches, " << summary.bytes
        << " bytes" << (parsed.options.compress ? " (compressed)" : "") << '\n';
    return 0;
}

}
