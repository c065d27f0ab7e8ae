#pragma once

class QWidget;

// The data source of a UITableView, implemented by the view that owns the
// table as its second base. The table owns nothing it gets from here except
// the widgets, which are new on every call.
class UITableViewDelegate {
public:
    enum TableViewEditingStyle {
        TableViewEditingStyleNone,
        TableViewEditingStyleDelete,
        TableViewEditingStyleInsert,
    };

    virtual int numberOfRows() = 0;
    virtual QWidget *cellForRowAtIndex(int row) = 0;
    virtual int reservedForRowAtIndex(int row);
    virtual bool canEditRowAtIndex(int row) = 0;
    virtual void commitEditRowAtIndex(TableViewEditingStyle style, int row) = 0;
    virtual int heightForRowAtIndex(int row) = 0;
    virtual int heightForHeader() = 0;
    virtual QWidget *viewForHeader() = 0;
    virtual void didSelectRowAtIndex(int row) = 0;
    virtual void didDeselectRowAtIndex(int row) = 0;

protected:
    // Views are never deleted through this interface.
    ~UITableViewDelegate() = default;
};
