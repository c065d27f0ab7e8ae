#pragma once

#include "UITableViewCellAbstract.h"

#include <QList>

class QBoxLayout;
class QLabel;
class UiCheckBox;
namespace Ui {
class UITableViewCellCommon3Column;
}
namespace Ui {
class UITableViewHeaderCommon3Column;
}
namespace Ui {
class UITableViewCellCommon4Column;
}
namespace Ui {
class UITableViewHeaderCommon4Column;
}
namespace Ui {
class UITableViewCellCommon5Column;
}
namespace Ui {
class UITableViewHeaderCommon5Column;
}

// What the common rows and headers share: text columns from their form, the
// grid lines and, for rows, the light grey mark.
class UITableViewCommonColumns : public UITableViewCellAbstract {
    Q_OBJECT

public:
    void setText(int column, const QString &text);
    QString text(int column) const;
    // What the column draws: its text, or where the column fits its text to
    // its width, the start of the text and "…".
    QString shownText(int column) const;
    QLabel *columnLabel(int column) const { return m_labels.value(column, nullptr); }
    // Gives column i the share shares[i] of the row's width, whatever its
    // text: a heading and its rows given the same shares line up.
    void setColumnShares(const QList<int> &shares);
    // Gives column i at least widths[i] pixels (0 leaves it to its share),
    // so that it fits its heading and the texts it shows.
    void setColumnMinimumWidths(const QList<int> &widths);

protected:
    UITableViewCommonColumns(QWidget *parent, bool header, bool shortenFirstColumn);
    // Called by the subclass once its form is set up.
    void setColumns(QBoxLayout *columns, const QList<QLabel *> &labels);
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_header;
    bool m_shortenFirstColumn;
    QBoxLayout *m_columns = nullptr;
    QList<QLabel *> m_labels;
};

class UITableViewCellCommon3Column : public UITableViewCommonColumns {
    Q_OBJECT

public:
    explicit UITableViewCellCommon3Column(QWidget *parent = nullptr);
    ~UITableViewCellCommon3Column() override;

private:
    Ui::UITableViewCellCommon3Column *ui;
};

class UITableViewHeaderCommon3Column : public UITableViewCommonColumns {
    Q_OBJECT

public:
    explicit UITableViewHeaderCommon3Column(QWidget *parent = nullptr);
    ~UITableViewHeaderCommon3Column() override;

private:
    Ui::UITableViewHeaderCommon3Column *ui;
};

class UITableViewCellCommon4Column : public UITableViewCommonColumns {
    Q_OBJECT

public:
    explicit UITableViewCellCommon4Column(QWidget *parent = nullptr);
    ~UITableViewCellCommon4Column() override;

private:
    Ui::UITableViewCellCommon4Column *ui;
};

class UITableViewHeaderCommon4Column : public UITableViewCommonColumns {
    Q_OBJECT

public:
    explicit UITableViewHeaderCommon4Column(QWidget *parent = nullptr);
    ~UITableViewHeaderCommon4Column() override;

private:
    Ui::UITableViewHeaderCommon4Column *ui;
};

class UITableViewCellCommon5Column : public UITableViewCommonColumns {
    Q_OBJECT

public:
    explicit UITableViewCellCommon5Column(QWidget *parent = nullptr);
    ~UITableViewCellCommon5Column() override;

    void setChecked(bool checked);
    UiCheckBox *checkBox() const { return m_checkBox; }

signals:
    void checkBoxStateChanged(int rowIndex, int columnIndex);

public slots:
    void checkBoxChanged();

private:
    Ui::UITableViewCellCommon5Column *ui;
    UiCheckBox *m_checkBox;
};

class UITableViewHeaderCommon5Column : public UITableViewCommonColumns {
    Q_OBJECT

public:
    explicit UITableViewHeaderCommon5Column(QWidget *parent = nullptr);
    ~UITableViewHeaderCommon5Column() override;

    void setChecked(bool checked);
    UiCheckBox *checkBox() const { return m_checkBox; }

signals:
    void checkBoxStateChanged(int checked);

private slots:
    void checkBoxChanged();

private:
    Ui::UITableViewHeaderCommon5Column *ui;
    UiCheckBox *m_checkBox;
};
