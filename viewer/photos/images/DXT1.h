#pragma once
// A local DDS file holding a DXT1 mipmap chain. Its header is read once, when
// first needed: by a cache worker, not while a dataset of thousands of
// thumbnails is being opened. Each load reads one level, which goes to the
// driver as it is, compressed. A level larger than the graphics card's
// largest texture stands for the first smaller one of the chain, in size and
// load alike. The file is outside input: a file of another kind, a level
// that the file does not hold in full, or one the driver refuses fails to
// load, and nothing is allocated before the file is known to hold it.
#include "DdsChain.h"
#include "ImageFormat.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

class DXT1 : public ImageFormat {
public:
    explicit DXT1(const QString &path);

    int width(int level) override;
    int height(int level) override;
    qint64 byteSize(int level) override;
    uchar *data() override;
    uint texture() override;
    bool loadRam(int level) override;
    bool dropRam(int level) override;
    bool loadGpu(int level) override;
    bool dropGpu(int level) override;

private:
    // The chain, its header read at the first call from any thread.
    const DdsChain &chain();
    // The level of the chain that stands for `level`: the first from it on
    // that fits in a texture, `level` itself when none does.
    int shownLevel(int level);
    // Why the file gives no chain.
    QString headProblem();

    QString m_path;
    std::once_flag m_headerRead;
    bool m_opened = false;
    DdsChain m_chain;
    std::unique_ptr<uchar[]> m_buf;
    // The level of the chain that m_buf holds.
    int m_bufLevel = -1;
    std::atomic<uint> m_tex{0};
};
