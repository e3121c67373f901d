#pragma once
// Patch requests as a prioritizer would make them, for driving the patch
// stages without a walk.
#include <Controller.h>
#include <Tessary.h>

// Requests every patch of the model, as a prioritizer reaching them all would,
// and hands the requests to the stages.
inline void requestAll(tessary::Controller &controller, tessary::Tessary &t, int frame)
{
    for (quint32 e = 0; e < t.entries.size(); ++e) {
        tessary::TessaryToken *token = t.token(e);
        token->nextPriority = {float(e + 1), frame};
        if (token->state.testAndSetOrdered(-3, -1))
            controller.requests.push_back(token);
    }
    controller.endFrame(true);
}
