#include "TestRegistry.h"
#include "ViewMatrices.h"

#include <MetricTraversal.h>
#include <Tessary.h>

#include <QTest>

#include <cmath>
#include <limits>
#include <vector>

using tessary::Node;
using tessary::PatchRef;
using tessary::Tessary;

namespace {

using Children = std::vector<std::vector<quint32>>;

// An index in memory: node i references the nodes children[i], in order; the
// last node is the sink. Every node gets the sphere and error given.
void buildGraph(Tessary &t, const Children &children, const std::vector<float> &errors)
{
    t.nodes.clear();
    t.patches.clear();
    for (std::size_t n = 0; n < children.size(); ++n) {
        Node node;
        node.error = errors[n];
        node.radius = 1;
        node.first = quint32(t.patches.size());
        for (const quint32 child : children[n])
            t.patches.push_back({child, quint32(t.patches.size())});
        node.last = quint32(t.patches.size());
        t.nodes.push_back(node);
    }
    t.state = Tessary::Ready;
}

// Records every evaluation and expansion; refuses the nodes listed.
class RecordingTraversal : public tessary::Traversal {
public:
    float priority(unsigned node) override
    {
        evaluated.push_back(node);
        return node < overrides.size() && !std::isinf(overrides[node]) ? overrides[node] : Traversal::priority(node);
    }
    bool expand(unsigned node, float) override
    {
        expanded.push_back(node);
        return node != refused;
    }

    std::vector<float> overrides; // infinity: the node's error
    unsigned refused = std::numeric_limits<unsigned>::max();
    std::vector<unsigned> evaluated;
    std::vector<unsigned> expanded;
};

std::vector<unsigned> visitedNodes(const tessary::Traversal &traversal)
{
    std::vector<unsigned> nodes;
    for (std::size_t n = 0; n < traversal.visited.size(); ++n)
        if (traversal.visited[n])
            nodes.push_back(unsigned(n));
    return nodes;
}

}

class TestTraversal : public QObject {
    Q_OBJECT
private slots:
    void oneNodeAndSink()
    {
        Tessary t;
        buildGraph(t, {{1, 1}, {}}, {5, 0});
        RecordingTraversal walk;
        walk.traverse(&t);
        QCOMPARE(walk.sink, 1u);
        QCOMPARE(walk.evaluated, std::vector<unsigned>{0});
        QCOMPARE(walk.expanded, std::vector<unsigned>{0});
        QCOMPARE(visitedNodes(walk), std::vector<unsigned>{0});
        QVERIFY(walk.heap.empty());
    }

    void highestPriorityFirst_data()
    {
        QTest::addColumn<std::vector<float>>("errors");
        QTest::addColumn<std::vector<unsigned>>("expanded");

        // Node 0 lists its children 3, 2, 1; each leads to the sink 4.
        QTest::newRow("by error") << std::vector<float>{9, 1, 3, 2, 0} << std::vector<unsigned>{0, 2, 3, 1};
        QTest::newRow("equal errors: smaller node first") << std::vector<float>{9, 2, 2, 2, 0}
                                                          << std::vector<unsigned>{0, 1, 2, 3};
        QTest::newRow("equal top pair") << std::vector<float>{9, 1, 2, 2, 0} << std::vector<unsigned>{0, 2, 3, 1};
    }

    void highestPriorityFirst()
    {
        QFETCH(std::vector<float>, errors);
        QFETCH(std::vector<unsigned>, expanded);

        Tessary t;
        buildGraph(t, {{3, 2, 1}, {4}, {4}, {4}, {}}, errors);
        RecordingTraversal walk;
        walk.traverse(&t);
        QCOMPARE(walk.expanded, expanded);
    }

    // 0 -> 1, 2; 1 -> 3, 4; 2 -> 3, 4; 3, 4 -> sink; 3 also reached again from 4.
    void sharedChildEvaluatedOnce()
    {
        Tessary t;
        buildGraph(t, {{1, 2}, {3, 4}, {4, 3}, {5}, {3, 5}, {}}, {5, 4, 4, 3, 3, 0});
        RecordingTraversal walk;
        walk.traverse(&t);
        QCOMPARE(walk.evaluated, (std::vector<unsigned>{0, 1, 2, 3, 4}));
        QCOMPARE(walk.expanded, (std::vector<unsigned>{0, 1, 2, 3, 4}));
        QCOMPARE(visitedNodes(walk), (std::vector<unsigned>{0, 1, 2, 3, 4}));
    }

    // The walk ends at the first refusal, although a later node would be taken.
    void stopsAtFirstRefusal()
    {
        Tessary t;
        buildGraph(t, {{1, 2}, {3}, {3}, {4}, {}}, {5, 4, 3, 2, 0});
        RecordingTraversal walk;
        walk.refused = 1;
        walk.traverse(&t);
        QCOMPARE(walk.expanded, (std::vector<unsigned>{0, 1}));
        QCOMPARE(visitedNodes(walk), std::vector<unsigned>{0});
        QCOMPARE(walk.heap.size(), std::size_t(1));
        QCOMPARE(walk.heap.front().node, 2u);
    }

    // A NaN priority counts as 0: it ties with node 2's 0 and wins by index,
    // and node 3's -1 still comes last.
    void notANumberCountsAsZero()
    {
        Tessary t;
        buildGraph(t, {{3, 1, 2}, {4}, {4}, {4}, {}}, {9, 0, 0, -1, 0});
        RecordingTraversal walk;
        walk.overrides = {INFINITY, std::numeric_limits<float>::quiet_NaN()};
        walk.traverse(&t);
        QCOMPARE(walk.expanded, (std::vector<unsigned>{0, 1, 2, 3}));
    }

    // References past the node's list or to nodes that do not exist are not
    // followed; a later walk of another graph starts afresh.
    void damagedIndexAndReuse()
    {
        Tessary t;
        buildGraph(t, {{1, 7}, {2}, {}}, {5, 4, 0});
        t.nodes[1].last = 99;
        RecordingTraversal walk;
        walk.traverse(&t);
        QCOMPARE(walk.expanded, (std::vector<unsigned>{0, 1}));

        Tessary other;
        buildGraph(other, {{1}, {2}, {3}, {}}, {3, 2, 1, 0});
        walk.expanded.clear();
        walk.traverse(&other);
        QCOMPARE(walk.expanded, (std::vector<unsigned>{0, 1, 2}));
        QCOMPARE(walk.visited.size(), std::size_t(4));
        QCOMPARE(visitedNodes(walk), (std::vector<unsigned>{0, 1, 2}));
    }

    // An all-zero projection gives NaN metrics; they count as 0, so a target
    // of 0 takes every node in index order and the default target none.
    void degenerateView_data()
    {
        QTest::addColumn<float>("targetError");
        QTest::addColumn<std::vector<unsigned>>("visited");

        QTest::newRow("target 0") << 0.0f << std::vector<unsigned>{0, 1, 2, 3};
        QTest::newRow("target 4") << 4.0f << std::vector<unsigned>{};
    }

    void degenerateView()
    {
        QFETCH(float, targetError);
        QFETCH(std::vector<unsigned>, visited);

        Tessary t;
        buildGraph(t, {{3, 1, 2}, {4}, {4}, {4}, {}}, {9, 1, 5, 3, 0});
        const ViewMatrices::Matrix zero{};
        const ViewMatrices::Matrix modelview = ViewMatrices::identity();
        const int viewport[4] = {0, 0, 100, 100};
        tessary::MetricTraversal walk;
        walk.metric.getView(zero.data(), modelview.data(), viewport);
        walk.targetError = targetError;
        walk.traverse(&t);
        QCOMPARE(visitedNodes(walk), visited);
    }

    void emptyIndex()
    {
        Tessary t;
        RecordingTraversal walk;
        walk.traverse(&t);
        QVERIFY(walk.evaluated.empty());
        QVERIFY(walk.visited.empty());
    }

    // Camera at the origin looking down -z, 90 degrees, 100 pixels: a node at
    // distance d with radius 1 and error e scores e / (sqrt(2) / 100 * (d - 1)).
    // The root scores about 1768. Node 1 sits in view and scores 40, node 2 as
    // far to the side and culled 0.04; below them node 3 scores 1 and node 4,
    // culled, 0.001.
    void metricWalk_data()
    {
        QTest::addColumn<float>("targetError");
        QTest::addColumn<std::vector<unsigned>>("visited");

        QTest::newRow("target 4: the culled node stays") << 4.0f << std::vector<unsigned>{0, 1};
        QTest::newRow("target 0.03: the culled node too") << 0.03f << std::vector<unsigned>{0, 1, 2, 3};
        QTest::newRow("target 0.0005: everything") << 0.0005f << std::vector<unsigned>{0, 1, 2, 3, 4};
        QTest::newRow("target above the root") << 5000.0f << std::vector<unsigned>{};
    }

    void metricWalk()
    {
        QFETCH(float, targetError);
        QFETCH(std::vector<unsigned>, visited);

        const float pixel = std::sqrt(2.0f) / 100;
        Tessary t;
        buildGraph(t, {{1, 2}, {3}, {4}, {5}, {5}, {}}, {100, 40 * pixel * 9, 40 * pixel * 9, pixel * 9, pixel * 9, 0});
        const float centers[5][3] = {{0, 0, -5}, {0, 0, -10}, {-10, 0, 0}, {0, 0, -10}, {-10, 0, 0}};
        for (int n = 0; n < 5; ++n)
            std::copy(centers[n], centers[n] + 3, t.nodes[n].center);

        const ViewMatrices::Matrix projection = ViewMatrices::perspective(90, 1, 1, 100);
        const ViewMatrices::Matrix modelview = ViewMatrices::identity();
        const int viewport[4] = {0, 0, 100, 100};
        tessary::MetricTraversal walk;
        QCOMPARE(walk.targetError, 4.0f);
        QVERIFY(walk.metric.culling);
        walk.metric.getView(projection.data(), modelview.data(), viewport);
        walk.targetError = targetError;
        walk.traverse(&t);
        QCOMPARE(visitedNodes(walk), visited);
    }
};

TORVEX_REGISTER_TEST(TestTraversal);
#include "tst_Traversal.moc"
