#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

// Holds one replaceable content widget. A widget handed over replaces the one
// shown before, which leaves the holder at once and is deleted later, because
// the replacement is often asked for from inside that very widget's handlers.
class UserContentView : public QWidget {
    Q_OBJECT

public:
    explicit UserContentView(QWidget *parent = nullptr);
    ~UserContentView() override;

    void setContentView(QWidget *view);
    QWidget *contentView() const { return m_content; }

    // A removed page that observes notifications offers this slot; it is
    // called as the page leaves, so the page reacts to nothing more while it
    // waits for its deletion.
    static constexpr const char *stopObservingSlot = "stopObserving()";

private:
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_content;
};
