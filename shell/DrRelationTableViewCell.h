#pragma once

#include "uikit/UITableViewCellAbstract.h"

class UIButton;
namespace Ui {
class DrRelationTableViewCell;
}

// A table row with two names and a delete button.
class DrRelationTableViewCell : public UITableViewCellAbstract {
    Q_OBJECT

public:
    explicit DrRelationTableViewCell(QWidget *parent = nullptr);
    ~DrRelationTableViewCell() override;

    void setText(int column, QString text, bool hideDeleteButton);
    UIButton *deleteButton() const { return m_deleteButton; }

signals:
    void onClickedDelBtn(int rowIndex);

private slots:
    void onClickedDelBtn(UIButton *);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Ui::DrRelationTableViewCell *ui;
    UIButton *m_deleteButton = nullptr;
};
