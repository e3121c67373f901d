#pragma once
// GL object names kept one per share group of contexts: a name belongs to the
// share group of the context that made it, and a group that is gone takes its
// objects along. GUI thread. Free of GL headers, so that it goes with GLEW.
#include <QObject>
#include <QPointer>

#include <vector>

class ShareGroupNames {
public:
    // The name of the current context's share group, made by make() on first
    // use there; 0 when no context is current.
    template <class Make>
    unsigned int ensure(Make make)
    {
        QObject *group = currentGroup();
        if (!group)
            return 0;
        if (const unsigned int name = find(group))
            return name;
        const unsigned int name = make();
        names.push_back({group, name});
        return name;
    }

private:
    struct Entry {
        QPointer<QObject> group;
        unsigned int name;
    };

    // The current context's group, once the entries of groups that are gone are forgotten.
    QObject *currentGroup();
    // 0 when the group has none.
    unsigned int find(const QObject *group) const;

    // Few entries: one per share group that has asked and still exists.
    std::vector<Entry> names;
};
