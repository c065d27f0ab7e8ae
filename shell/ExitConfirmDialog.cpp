#include "ExitConfirmDialog.h"

#include "PushButtons.h"
#include "app/Settings.h"
#include "ui_ExitConfirmDialog.h"
#include "uikit/UiHIconTextButton.h"

#include <QCloseEvent>
#include <QScreen>
#include <QScrollArea>

ExitConfirmDialog::ExitConfirmDialog(int type, const QString &title, const QString &text, QWidget *parent)
    : UIDialog(parent)
    , ui(new Ui::ExitConfirmDialog)
    , m_argument(nullptr)
{
    ui->setupUi(this);
    setWindowTitle(title);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);

    m_okButton = makeIconPushButton(QStringLiteral(":/images/common/button/button_save.png"));
    ui->okBtnLayout->addWidget(m_okButton);
    connect(m_okButton, &UiHIconTextButton::onClickedButton, this, &ExitConfirmDialog::on_okButton_clicked);

    m_cancelButton = makeIconPushButton(QStringLiteral(":/images/common/button/button_cancel.png"));
    ui->cancelBtnLayout->addWidget(m_cancelButton);
    connect(m_cancelButton, &UiHIconTextButton::onClickedButton, this, &ExitConfirmDialog::on_cancelButton_clicked);

    if (type == 1) {
        m_cancelButton->hide();
        ui->buttonGap->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        ui->horizontalLayout_2->invalidate();
    }
    // Messages may quote a name or a file's text.
    ui->textLabel->setTextFormat(Qt::PlainText);
    // A message taller than the screen (one naming long paths, say) scrolls
    // rather than lose its end; the area shows nothing of its own.
    m_textArea = new QScrollArea(ui->textLabel->parentWidget());
    m_textArea->setFrameShape(QFrame::NoFrame);
    m_textArea->setWidgetResizable(true);
    m_textArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textArea->setMinimumHeight(ui->textLabel->minimumHeight());
    m_textArea->viewport()->setAutoFillBackground(false);
    delete ui->textLabel->parentWidget()->layout()->replaceWidget(ui->textLabel, m_textArea);
    m_textArea->setWidget(ui->textLabel);
    ui->textLabel->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QLabel {color: #2f3b4b;font: 20px;font-family: ") + Settings::instance()->fontFamily()
        + QStringLiteral(";}"));
    m_formHeight = height();
    setText(text);
}

ExitConfirmDialog::~ExitConfirmDialog()
{
    delete ui;
}

QString ExitConfirmDialog::text() const
{
    return ui->textLabel->text();
}

void ExitConfirmDialog::setText(const QString &text)
{
    ui->textLabel->setText(text);
    // A message longer than the form's room (a start-up message naming a
    // file, say) makes the dialog taller rather than lose its end; never
    // taller than the screen, where it scrolls.
    setFixedHeight(m_formHeight);
    const int width = textWidth();
    const QRect needed = ui->textLabel->fontMetrics().boundingRect(
        QRect(0, 0, width, 100000), Qt::TextWordWrap | int(ui->textLabel->alignment()), text);
    const int room = m_textArea->height() - 2 * ui->textLabel->margin();
    // The last line's leading may stand out of the label unseen.
    if (needed.height() <= room + ui->textLabel->fontMetrics().lineSpacing() / 4)
        return;
    // Room is left for the window's frame, so that its title and button
    // stay on the screen; what does not fit scrolls.
    const QScreen *screen = this->screen();
    const int most = screen ? screen->availableGeometry().height() * 9 / 10 : m_formHeight * 2;
    setFixedHeight(qMin(m_formHeight + needed.height() - room, qMax(m_formHeight, most)));
    textWidth();
}

QFont ExitConfirmDialog::textFont() const
{
    // The dialog's style sheet sets the message's font.
    ensurePolished();
    return ui->textLabel->font();
}

int ExitConfirmDialog::textWidth()
{
    // The dialog's size is fixed, so its layouts can place the message before
    // it is shown; a hidden widget's own layout waits for the show, so each is
    // applied here, outer ones first.
    ensurePolished();
    layout()->setGeometry(rect());
    for (QWidget *child : findChildren<QWidget *>()) {
        if (child->layout())
            child->layout()->setGeometry(child->rect());
    }
    return m_textArea->width() - 2 * ui->textLabel->margin();
}

bool ExitConfirmDialog::on_okButton_clicked()
{
    emit onClickedOk(m_argument);
    close();
    return true;
}

bool ExitConfirmDialog::on_cancelButton_clicked()
{
    emit onClickedCancel(m_argument);
    close();
    return true;
}

void ExitConfirmDialog::closeEvent(QCloseEvent *event)
{
    emit onClickedCancel(m_argument);
    accept();
    event->accept();
}

void ExitConfirmDialog::reject()
{
    close();
}
