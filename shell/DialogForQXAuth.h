#pragma once

#include <QDialog>

namespace Ui {
class DialogForQXAuth;
}

// Shows the agent's authorisation page and keeps the two fields of its answer
// ("first:second" in the page body). Nothing opens it.
class DialogForQXAuth : public QDialog {
    Q_OBJECT

public:
    explicit DialogForQXAuth(QWidget *parent = nullptr);
    ~DialogForQXAuth() override;

    QString firstAnswer() const { return m_firstAnswer; }
    QString secondAnswer() const { return m_secondAnswer; }
    // Takes in a page body; true when it held an answer and the dialog closes.
    bool takeAnswer(const QString &bodyText);

private slots:
    void URLChanged();
    void finishLoading(bool value);

private:
    Ui::DialogForQXAuth *ui;
    QString m_firstAnswer;
    QString m_secondAnswer;
};
