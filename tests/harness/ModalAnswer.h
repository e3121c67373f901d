#pragma once
// Answers a modal dialog that the code under test opens and waits for in its
// own event loop (a message box, a colour chooser): create it before the
// action that opens the dialog; once a dialog of the given kind is the active
// modal widget, `answer` runs on it, from inside that event loop.
#include <QApplication>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>

class ModalAnswer : public QObject {
public:
    using Answer = std::function<void(QWidget *dialog)>;

    ModalAnswer(const QMetaObject &kind, Answer answer, int timeoutMs = 10000)
        : m_kind(kind), m_answer(std::move(answer)), m_deadline(timeoutMs)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start(10);
    }

    // Whether a dialog of the kind came up and was answered.
    bool answered() const { return m_answered; }

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && m_kind.cast(modal)) {
            m_timer.stop();
            m_answered = true;
            m_answer(modal);
        } else if (m_deadline.hasExpired()) {
            m_timer.stop();
        }
    }

    const QMetaObject &m_kind;
    const Answer m_answer;
    const QDeadlineTimer m_deadline;
    QTimer m_timer;
    bool m_answered = false;
};
