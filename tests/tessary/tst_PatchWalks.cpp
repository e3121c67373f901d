// The two walks of the patch pipeline, without GL: the prioritizer's requests,
// prefetch limit and ageing, and the renderer's choice and locking of the cut.
#include "PatchGraph.h"
#include "TestRegistry.h"

#include <Prioritizer.h>
#include <Renderer.h>

#include <QTest>

using tessary::Prioritizer;
using tessary::Renderer;
using tessary::Tessary;
using tessary::TessaryToken;

namespace {

int countVisited(const tessary::Traversal &walk)
{
    int count = 0;
    for (const bool v : walk.visited)
        count += v ? 1 : 0;
    return count;
}

// Root with two children, each with one patch to the sink (node 3).
void buildFork(Tessary &t)
{
    PatchGraph::build(t, {{{1, 0}, {2, 1}}, {{3, 2}}, {{3, 3}}, {}}, {100, 50, 20, 0}, 4);
}

}

class TestPatchWalks : public QObject {
    Q_OBJECT
private slots:
    void prioritizerRequestsEachTokenOnce()
    {
        Tessary t;
        buildFork(t);
        t.token(3)->state.storeRelaxed(0); // already held by the GPU stage
        std::vector<TessaryToken *> requests;
        Prioritizer walk(requests);
        PatchGraph::lookAtOrigin(walk);
        walk.targetError = 0;
        for (int frame = 1; frame <= 3; ++frame) {
            walk.frame = frame;
            walk.prioritize(&t);
        }
        QCOMPARE(requests.size(), std::size_t(3));
        for (quint32 e = 0; e < 3; ++e) {
            QCOMPARE(requests[e]->entry, e);
            QCOMPARE(requests[e]->state.loadRelaxed(), -1);
        }
        QCOMPARE(t.token(3)->state.loadRelaxed(), 0);
    }

    // Below the target the walk goes on for 201 more nodes, then stops.
    void prioritizerPrefetchLimit_data()
    {
        QTest::addColumn<int>("aboveTarget");
        QTest::newRow("root below target") << 0;
        QTest::newRow("ten nodes above target") << 10;
    }

    void prioritizerPrefetchLimit()
    {
        QFETCH(int, aboveTarget);
        Tessary t;
        std::vector<float> errors(300, 1e-6f);
        std::fill(errors.begin(), errors.begin() + aboveTarget, 1e6f);
        PatchGraph::buildChain(t, 300, errors);
        std::vector<TessaryToken *> requests;
        Prioritizer walk(requests);
        PatchGraph::lookAtOrigin(walk);
        walk.targetError = 1;
        walk.prioritize(&t);
        QCOMPARE(countVisited(walk), aboveTarget + 201);
        QCOMPARE(int(requests.size()), aboveTarget + 201);
        QCOMPARE(walk.extraCount, 201);
    }

    void prioritizerAgeing()
    {
        Tessary t;
        buildFork(t);
        TessaryToken *missed = t.token(5);
        missed->priority = {10, 1};
        missed->nextPriority = {10, 1};
        TessaryToken *reached = t.token(0);
        reached->nextPriority = {1e9f, 1}; // from an older view
        std::vector<TessaryToken *> requests;
        Prioritizer walk(requests);
        PatchGraph::lookAtOrigin(walk);
        walk.targetError = 0;
        walk.frame = 2;
        walk.prioritize(&t);
        QCOMPARE(missed->nextPriority.frame, 2);
        QCOMPARE(missed->nextPriority.value, 10 * 0.95f);
        QCOMPARE(reached->nextPriority.frame, 2);
        QCOMPARE(reached->nextPriority.value, walk.priority(0));
        QCOMPARE(t.token(2)->nextPriority.value, walk.priority(1));
        QVERIFY(walk.priority(1) < walk.priority(0));

        // The next frame misses it too: another 5 % off what the stages took over.
        missed->priority = missed->nextPriority;
        walk.frame = 3;
        walk.prioritize(&t);
        QCOMPARE(missed->nextPriority.value, 10 * 0.95f * 0.95f);
    }

    // A patch reached from two nodes keeps the larger of the two priorities.
    void prioritizerKeepsLargerPriorityOfFrame()
    {
        Tessary t;
        PatchGraph::build(t, {{{1, 0}, {2, 1}}, {{3, 2}}, {{3, 2}}, {}}, {100, 50, 20, 0}, 3);
        std::vector<TessaryToken *> requests;
        Prioritizer walk(requests);
        PatchGraph::lookAtOrigin(walk);
        walk.targetError = 0;
        walk.frame = 1;
        walk.prioritize(&t);
        QCOMPARE(t.token(2)->nextPriority.value, walk.priority(1));
        QCOMPARE(requests.size(), std::size_t(3));
    }

    void modelNotReadyDoesNothing()
    {
        Tessary t;
        buildFork(t);
        t.state = Tessary::IndexRequested;
        std::vector<TessaryToken *> requests;
        Prioritizer prioritizer(requests);
        PatchGraph::lookAtOrigin(prioritizer);
        prioritizer.prioritize(&t);
        Renderer renderer;
        PatchGraph::lookAtOrigin(renderer);
        QVERIFY(!renderer.lockCut(&t));
        QVERIFY(requests.empty());
        QVERIFY(renderer.drawList.empty());
        QVERIFY(t.tokens.empty());
    }

    // The walk stops at the root, whose last patch is not on the GPU; the
    // siblings it locked are unlocked all the same.
    void rendererStopsAtMissingPatch()
    {
        Tessary t;
        PatchGraph::build(t, {{{1, 0}, {1, 1}, {1, 2}}, {}}, {100, 0}, 3);
        t.token(0)->state.storeRelaxed(0);
        t.token(1)->state.storeRelaxed(0);
        t.token(2)->state.storeRelaxed(-1);
        Renderer walk;
        PatchGraph::lookAtOrigin(walk);
        walk.targetError = 0;
        QVERIFY(walk.lockCut(&t));
        QCOMPARE(countVisited(walk), 0);
        QCOMPARE(walk.drawList.size(), std::size_t(2));
        QCOMPARE(t.token(0)->state.loadRelaxed(), 1);
        QCOMPARE(t.token(2)->state.loadRelaxed(), -1);
        walk.unlock();
        QCOMPARE(t.token(0)->state.loadRelaxed(), 0);
        QCOMPARE(t.token(1)->state.loadRelaxed(), 0);
        QCOMPARE(t.token(2)->state.loadRelaxed(), -1);
    }

    void rendererLocksSharedPatchOnce()
    {
        Tessary t;
        PatchGraph::build(t, {{{1, 0}, {2, 1}}, {{3, 2}}, {{3, 2}}, {}}, {100, 50, 20, 0}, 3);
        for (quint32 e = 0; e < 3; ++e)
            t.token(e)->state.storeRelaxed(0);
        Renderer walk;
        PatchGraph::lookAtOrigin(walk);
        walk.targetError = 0;
        QVERIFY(walk.lockCut(&t));
        QCOMPARE(countVisited(walk), 3);
        QCOMPARE(walk.maxNode, 2u);
        QCOMPARE(walk.drawList.size(), std::size_t(3));
        QCOMPARE(t.token(2)->state.loadRelaxed(), 1);
        walk.unlock();
        QCOMPARE(t.token(2)->state.loadRelaxed(), 0);
    }

    // Nodes below the target are neither expanded nor counted in maxNode;
    // a node outside the view is taken without locking its patches.
    void rendererTargetAndCulling()
    {
        Tessary t;
        buildFork(t);
        t.nodes[2].center[0] = 1000; // far to the side
        for (quint32 e = 0; e < 4; ++e)
            t.token(e)->state.storeRelaxed(0);
        Renderer walk;
        PatchGraph::lookAtOrigin(walk);
        walk.tessary = &t;
        walk.targetError = (walk.priority(0) + walk.priority(1)) / 2;
        QVERIFY(walk.lockCut(&t));
        QCOMPARE(countVisited(walk), 1);
        QCOMPARE(walk.maxNode, 0u);
        QCOMPARE(walk.drawList.size(), std::size_t(2));
        walk.unlock();

        walk.targetError = 0;
        QVERIFY(walk.lockCut(&t));
        QCOMPARE(countVisited(walk), 3);
        QCOMPARE(walk.maxNode, 2u);
        QCOMPARE(t.token(3)->state.loadRelaxed(), 0);
        QCOMPARE(walk.drawList.size(), std::size_t(3));
        walk.unlock();
    }
};

TORVEX_REGISTER_TEST(TestPatchWalks);

#include "tst_PatchWalks.moc"
