#pragma once

#include "uikit/UITableViewCellAbstract.h"

#include <QString>

namespace Ui {
class DiarylistTableviewCell;
class DiarylistTableviewHeader;
} // namespace Ui

// One reading of the diary list: date, time, value between the ketone and
// control-solution marks, manual and insulin buttons and the memo's first
// line, shortened to the room it has.
class DiarylistTableviewCell : public UITableViewCellAbstract {
    Q_OBJECT

public:
    explicit DiarylistTableviewCell(QWidget *parent = nullptr);
    ~DiarylistTableviewCell() override;

    void setText(int column, const QString &text, const QString &colour);
    void setKetone(bool on);
    void setControlSolution(bool on);
    void setManual(bool on);
    void setInsulin(bool on);

    // The memo as shown for a label width: whole up to 40 UTF-8 bytes,
    // otherwise cut by the width and followed by "...".
    static QString shortenedMemo(const QString &memo, int labelWidth);
    // A memo on the row's one line: its lines joined with " / " (blank lines
    // left out), so the shortening's "..." tells that text follows.
    static QString memoLine(const QString &memo);

    Ui::DiarylistTableviewCell *form() const { return ui; }

signals:
    void onClickedManualInput(int cellIndex);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onClickedManualInput();

private:
    void fitMemo();

    Ui::DiarylistTableviewCell *ui;
    QString m_memo;
};

// The column header of the diary list.
class DiarylistTableviewHeader : public UITableViewCellAbstract {
    Q_OBJECT

public:
    explicit DiarylistTableviewHeader(QWidget *parent = nullptr);
    ~DiarylistTableviewHeader() override;

    void setText(int column, const QString &text);
    Ui::DiarylistTableviewHeader *form() const { return ui; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Ui::DiarylistTableviewHeader *ui;
};
