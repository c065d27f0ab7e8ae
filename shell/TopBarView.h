/*
 * Passes a shared owner and pet selection between two combo boxes and VetData: the index slots
 * carry a pick out, and the set slots bring lists and indexes back in.
 */
#pragma once

#include <QImage>
#include <QWidget>
#include <memory>

class QComboBox;
class UIButton;

// The main window's top row: title background, logo, the owner and pet
// choosers that follow VetData, and the search button.
class TopBarView : public QWidget {
    Q_OBJECT

public:
    explicit TopBarView(QWidget *parent = nullptr);
    ~TopBarView() override;

    // Hands out the live box: a change of index made through it reaches VetData just as a user's
    // pick does.
    QComboBox *ownerComboBox() const { return m_ownerCombo; }
    QComboBox *petComboBox() const { return m_petCombo; }
    UIButton *searchButton() const { return m_searchButton; }

signals:
    void topBarDragging(QPoint displacement);
    void onMinimize();
    void onMaximize();
    void onClose();

public slots:
    void setImage(QImage img);
    QImage image() const;
    void currentOwnerIndexChanged(int index);
    void currentPetIndexChanged(int index);
    // The constructor registers this and other slots by name, so they must remain slots with these
    // signatures.
    void setAllUi();
    void setPetUi();
    void setUi(bool isAll);
    void onSearchClicked();
    void setOwnerIndex();
    void setPetIndex();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<QImage> m_background;
    QComboBox *m_petCombo = nullptr;
    QComboBox *m_ownerCombo = nullptr;
    UIButton *m_searchButton = nullptr;
};
