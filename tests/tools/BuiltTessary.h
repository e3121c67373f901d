#pragma once
// A Tessary file as the tests see it: read through the library's own reader
// (local file or URL), every patch loaded and parsed, and checked against the
// layout rules the builder promises.
#include <InputModel.h>
#include <RawPatch.h>
#include <Tessary.h>

#include <QString>
#include <QStringList>

#include <vector>

class BuiltTessary {
public:
    // Reads the index and every patch; false (with the reason in problems()) if anything fails.
    bool open(const QString &name);

    tessary::Tessary file;
    std::vector<tessary::RawPatch> patches; // per entry, as loadPatch delivers it

    // Every broken rule, one line each; empty for a sound file.
    QStringList layoutProblems() const;
    // The patches whose references lead to the sink, in one model (vertices
    // duplicated between patches are not merged).
    tessary::InputModel finestGeometry() const;
    int depth() const;

    QStringList problems;

private:
    quint32 sink() const { return quint32(file.nodes.size() - 1); }
};

// A height field of n x n squares over the unit square, two triangles each,
// wound to face +z, optionally with normals and colours per vertex.
tessary::InputModel gridModel(int n, bool normals, bool colours);
// count points scattered in the unit cube, optionally with normals and colours.
tessary::InputModel cloudModel(int count, bool normals, bool colours);
