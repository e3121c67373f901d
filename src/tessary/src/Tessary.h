#pragma once
// A Tessary file: reads its header, patch entry table and index through a
// data source (local file, "http://" or "https://" URL), checks them, and
// reads single patches for the RAM stage of the patch pipeline.
#include "Node.h"
#include "PatchEntry.h"
#include "PatchRef.h"
#include "Signature.h"
#include "TessaryHeader.h"
#include "TessaryToken.h"

#include <QObject>
#include <QString>

#include <array>
#include <vector>

namespace tessary {

class DataSource;

class Tessary : public QObject {
    Q_OBJECT
public:
    enum State { HeaderRequested = 0, EntriesRequested = 1, IndexRequested = 2, Ready = 3 };

    Tessary();
    ~Tessary() override;

    // Starts reading the header, entry table and index. A local file is read
    // synchronously, so ready() has been emitted before this returns, and a
    // file that cannot be opened, read or trusted returns false. An "http://"
    // URL (case-sensitive) is read in the background: false only when the
    // source cannot open; a later failure leaves the state below Ready.
    bool open(const QString &name, bool readOnly);

    // The token of an entry, created on first request and owned by this object.
    TessaryToken *token(unsigned entry);
    // Reads (and decodes) the patch of the token synchronously into token->data;
    // the bytes accounted, or -1 with the token unchanged when the patch cannot
    // be read or is not a valid patch.
    int loadPatch(TessaryToken *token);
    // Frees the patch's RAM; the bytes released.
    int unloadPatch(TessaryToken *token);

    // Header fields; only the radius is defined (-1) before the header arrives.
    const TessaryHeader &headerFields() const { return m_header; }
    const Signature &vertexSignature() const { return m_header.vertex; }
    const Signature &faceSignature() const { return m_header.face; }
    bool compressed() const { return m_header.compressed; }
    const float *sphereCenter() const { return m_header.center; }
    float sphereRadius() const { return m_header.radius; }

    // The header bytes exactly as read.
    std::array<char, TessaryHeader::bytes> header{};
    std::vector<PatchEntry> entries;
    std::vector<Node> nodes;
    std::vector<PatchRef> patches;
    std::vector<TessaryToken *> tokens;
    int state = HeaderRequested;
    DataSource *source = nullptr;

signals:
    void ready();

public slots:
    // Advances the load sequence with the block requested last.
    void dataLoaded(char *mem, int size);

private:
    void request(quint64 offset, int size);
    void fail(const QString &reason);
    bool readHeader(const char *mem);
    bool readIndex(const char *mem);
    // Gives back a patch buffer: decoded ones are ours, raw ones the source's.
    void releasePatch(char *data, const PatchEntry &entry);

    QString m_name;
    TessaryHeader m_header;
    // The block asked for last, to check and release what arrives.
    quint64 m_requestOffset = 0;
    int m_requestSize = 0;
    bool m_failed = false;
};

}
