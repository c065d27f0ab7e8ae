/*
 * Declares a tab bar widget that wraps a UITabButtonView, hands it out through tabRow(), and
 * offers its user an index setter and a valueChanged signal.
 */
#pragma once

#include <QWidget>

class UITabButtonView;

// A two-tab bar for doctor relationships and user assignment.
class MainDoctorRelationTabbarView : public QWidget {
    Q_OBJECT

public:
    explicit MainDoctorRelationTabbarView(QWidget *parent = nullptr);
    ~MainDoctorRelationTabbarView() override;

    void setCurrentIndex(int index);
    UITabButtonView *tabRow() const { return m_tabs; }

signals:
    void valueChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    UITabButtonView *m_tabs = nullptr;
};
