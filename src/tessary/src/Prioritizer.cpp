/*
 * Gives the patches of a model their next load priority for the current frame. prioritize runs the
 * walk, in which expand stamps the patches of a node with its priority and the frame number. The
 * stamp then tells reached patches from missed ones, both for ageing and in dropped, so frame must
 * be set before the walk.
 */
#include "Prioritizer.h"

#include "Tessary.h"

#include <algorithm>

namespace tessary {

namespace {
// Share of its priority a patch keeps per frame in which the walk misses it.
constexpr float ageing = 0.95f;
}

void Prioritizer::prioritize(Tessary *t)
{
    extraCount = 0;
    if (t->state != Tessary::Ready)
        return;
    traverse(t);
    for (TessaryToken *token : t->tokens) {
        // A missed patch fades from its current priority, for example 10 to 9.5, and is marked
        // aged so that dropped does not count it as reached.
        if (token && token->nextPriority.frame != frame)
            token->nextPriority = {token->priority.value * ageing, frame, true, token->loadFailed};
    }
}

bool Prioritizer::dropped() const
{
    if (!tessary)
        return false;
    for (const TessaryToken *token : tessary->tokens) {
        if (token && token->nextPriority.frame == frame && !token->nextPriority.aged && token->state.loadRelaxed() == -3)
            return true;
    }
    return false;
}

bool Prioritizer::expand(unsigned node, float priority)
{
    if (extraCount > extraLimit)
        return false;
    if (priority < targetError)
        ++extraCount;
    const Node &n = tessary->nodes[node];
    // The range comes from the model's data, so its end is cut to the patches that exist.
    const quint32 end = quint32(std::min<std::size_t>(n.last, tessary->patches.size()));
    for (quint32 r = n.first; r < end; ++r) {
        const quint32 entry = tessary->patches[r].patch;
        if (entry >= tessary->entries.size())
            continue;
        TessaryToken *token = tessary->token(entry);
        PatchPriority &next = token->nextPriority;
        // A value from an earlier frame describes an earlier view: replace it.
        if (next.frame != frame || next.value < priority)
            next = {priority, frame, false, token->loadFailed};
        // The atomic change from -3 to -1 succeeds for one caller only, so a token is not queued
        // again until its state returns to -3.
        if (token->state.testAndSetOrdered(-3, -1))
            requests.push_back(token);
    }
    return true;
}

}
