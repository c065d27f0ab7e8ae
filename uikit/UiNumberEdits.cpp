/*
 * Line edits for numbers, held to their form in two stages: a UiNumberValidator refuses wrong
 * typing, and a filter slot repairs text that still gets in. UiGlucoseEdit and UiIntEdit filter on
 * textChanged, so text set by code is repaired too; UiDoubleEdit filters on textEdited, which
 * setText does not send. UiGlucoseEdit also remembers the mg/dL value behind a shown text, and
 * setUnit carries that value over to the other unit. An edit built from a text gets neither
 * validator nor filter in its constructor.
 */
#include "UiNumberEdits.h"

#include "app/GlucoseTargets.h"
#include "app/LocaleNumbers.h"
#include "app/Settings.h"

UiNumberValidator::UiNumberValidator(double bottom, double top, int decimals, QObject *parent)
    : QValidator(parent)
    , m_bottom(bottom)
    , m_top(top)
    , m_decimals(decimals)
{
}

void UiNumberValidator::setRange(double bottom, double top, int decimals)
{
    m_bottom = bottom;
    m_top = top;
    m_decimals = decimals;
    // Sent last, so that a listener that validates again already sees all three new values.
    emit changed();
}

QValidator::State UiNumberValidator::validate(QString &input, int &) const
{
    return LocaleNumbers::typedState(input, m_bottom, m_top, m_decimals);
}

// No view can use exponents or signs: the validators refuse them as typed,
// this takes them out of text set by code.
static bool stripExponent(QString &text)
{
    // Only the marks go and the digits stay: "1e+3" becomes "13". The result tells the caller
    // whether the text must be set again.
    if (!text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('E')) && !text.contains(QLatin1Char('+')))
        return false;
    text.remove(QLatin1Char('e'));
    text.remove(QLatin1Char('E'));
    text.remove(QLatin1Char('+'));
    return true;
}

static QValidator *newMmolValidator(QObject *parent)
{
    return new UiNumberValidator(0, 1000, 1, parent);
}

static QValidator *newWholeValidator(QObject *parent)
{
    // UiGlucoseEdit in mg/dL and UiIntEdit share this, so a new limit here changes both.
    return new UiNumberValidator(0, 999, 0, parent);
}

UiGlucoseEdit::UiGlucoseEdit(QWidget *parent)
    : QLineEdit(parent)
{
    if (Settings::instance()->isMmolUnit()) {
        setValidator(newMmolValidator(this));
        // onTextChanged picks its rules by this flag, so it has to match the validator set above.
        m_mmolMode = true;
    } else {
        setValidator(newWholeValidator(this));
        m_mmolMode = false;
    }
    connect(this, &QLineEdit::textChanged, this, &UiGlucoseEdit::onTextChanged);
}

UiGlucoseEdit::UiGlucoseEdit(const QString &text, QWidget *parent)
    : QLineEdit(text, parent)
{
}

UiGlucoseEdit::~UiGlucoseEdit() = default;

void UiGlucoseEdit::updateMaxLength()
{
    setMaxLength(Settings::instance()->isMmolUnit() ? 4 : 3);
}

void UiGlucoseEdit::setUnit(const QString &unit)
{
    m_mmolMode = unit != QLatin1String("mg/dL");
    // Converted first: the new maximum length would cut "13.3" to "13.".
    const GlucoseTargets::ShownTarget converted = GlucoseTargets::inUnit({ text(), exactMgdl() }, m_mmolMode);
    // Mode, validator and length are all switched before the text is set: the filter goes by the
    // mode, and the old mg/dL length of 3 would cut a new mmol/L text.
    setValidator(m_mmolMode ? newMmolValidator(this) : newWholeValidator(this));
    setMaxLength(m_mmolMode ? 4 : 3);
    setTextWithMgdl(converted.text, converted.mgdl);
}

void UiGlucoseEdit::setTextWithMgdl(const QString &text, const QString &mgdl)
{
    setText(text);
    // Read back, since the filter may have changed it: in mmol/L "4,55" ends as "4,5". Slots on
    // textChanged run before this line and still find the former pair.
    m_exactText = this->text();
    m_exactMgdl = mgdl.trimmed();
}

QString UiGlucoseEdit::exactMgdl() const
{
    if (text() == m_exactText)
        return m_exactMgdl;
    // Typed again as the number it showed ("4,4" or "4.4" over "4,4"), the
    // text still stands for that value, not for the rounded one it reads.
    bool typedOk = false, shownOk = false;
    const double typed = LocaleNumbers::toNumber(text(), &typedOk);
    const double shown = LocaleNumbers::toNumber(m_exactText, &shownOk);
    // Over a shown "4,4", a typed "4.5" gives an empty string, and so does a text that reads as no
    // number.
    return typedOk && shownOk && typed == shown ? m_exactMgdl : QString();
}

void UiGlucoseEdit::onTextChanged(QString str)
{
    // Each setText that changes the text runs this filter again, nested.
    QString copy = str;
    if (stripExponent(copy))
        setText(copy);
    if (m_mmolMode) {
        const QStringList parts = copy.split(QLatin1Char(','));
        // "1,2,3" is cut to "1,2," here, and the nested run cuts that to "1,2".
        if (parts.size() > 2) {
            copy.chop(1);
            setText(copy);
        }
        if (copy.contains(QLatin1Char('.')) && copy.contains(QLatin1Char(','))) {
            copy.chop(1);
            setText(copy);
        }
        if (parts.size() > 1 && parts.at(1).length() > 1) {
            copy.chop(1);
            setText(copy);
        }
    } else if (copy.contains(QLatin1Char(','))) {
        // The digits on both sides join: "1,2" becomes "12".
        copy.remove(QLatin1Char(','));
        setText(copy);
    }
}

UiDoubleEdit::UiDoubleEdit(QWidget *parent)
    : QLineEdit(parent)
{
    m_validator = new UiNumberValidator(0, 1000, 6, this);
    setValidator(m_validator);
    connect(this, &QLineEdit::textEdited, this, &UiDoubleEdit::onTextEdited);
}

UiDoubleEdit::UiDoubleEdit(const QString &text, QWidget *parent)
    : QLineEdit(text, parent)
{
}

UiDoubleEdit::~UiDoubleEdit() = default;

void UiDoubleEdit::setRange(double bottom, double top, int decimals)
{
    // An edit built from a text has no validator to adjust.
    if (!m_validator)
        return;
    m_validator->setRange(bottom, top, decimals);
}

void UiDoubleEdit::onTextEdited(QString str)
{
    QString copy = str;
    if (stripExponent(copy))
        setText(copy);
    if (copy.split(QLatin1Char(',')).size() > 2) {
        copy.chop(1);
        setText(copy);
    }
    if (copy.contains(QLatin1Char('.')) && copy.contains(QLatin1Char(','))) {
        copy.chop(1);
        setText(copy);
    }
}

UiIntEdit::UiIntEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setValidator(newWholeValidator(this));
    connect(this, &QLineEdit::textChanged, this, &UiIntEdit::onTextChanged);
}

UiIntEdit::UiIntEdit(const QString &text, QWidget *parent)
    : QLineEdit(text, parent)
{
}

UiIntEdit::~UiIntEdit() = default;

void UiIntEdit::onTextChanged(QString str)
{
    QString copy = str;
    if (stripExponent(copy))
        setText(copy);
    if (copy.contains(QLatin1Char(','))) {
        copy.remove(QLatin1Char(','));
        setText(copy);
    }
}
