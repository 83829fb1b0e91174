/*
 * Fits a text into the width its control has, shrinking the font in small steps and eliding only
 * as a last resort. What is needed to undo this stays on the control itself as dynamic properties,
 * which wholeCaption reads too. setFittedCaption starts again from the designed font on each call,
 * so a short text after a long one gets its full size back.
 */
#include "ui/FittedCaption.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace pelmar::ui {

namespace {

// Kept on the control: the font of its design, the whole caption, and what fitting changed.
constexpr const char* kDesignFont = "pelmarDesignFont";
constexpr const char* kWhole = "pelmarWholeCaption";
// True while the tooltip and the accessible name hold the whole caption in place of the designed
// ones.
constexpr const char* kElided = "pelmarElided";
constexpr const char* kDesignTip = "pelmarDesignTip";
constexpr const char* kDesignName = "pelmarDesignName";
constexpr double kSmallest = 0.75;  // of the designed size
constexpr double kStep = 0.25;      // points

QString shownText(const QWidget* control) {
    if (auto* label = qobject_cast<const QLabel*>(control)) return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
    return {};
}

void setShownText(QWidget* control, const QString& text) {
    if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(text);
    }
}

int textWidth(const QFont& font, const QString& text) { return QFontMetrics(font).horizontalAdvance(text); }

}  // namespace

// A label with contents 100 pixels wide, margin 2 and indent 5 has 91 left. A negative indent,
// QLabel's default, takes nothing off.
int captionRoom(const QWidget* control) {
    if (auto* label = qobject_cast<const QLabel*>(control)) {
        return label->contentsRect().width() - 2 * label->margin() - (label->indent() > 0 ? label->indent() : 0);
    }
    if (auto* button = qobject_cast<const QPushButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        // The style draws the text inside the contents, short of the bevel on each side.
        return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width() - 2;
    }
    if (auto* box = qobject_cast<const QCheckBox*>(control)) {
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        return box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).width();
    }
    return control->width();
}

QString wholeCaption(const QWidget* control) {
    const QVariant whole = control->property(kWhole);
    return whole.isValid() ? whole.toString() : shownText(control);
}

void setFittedCaption(QWidget* control, const QString& text) {
    // Only the first call saves the design, before anything is changed: a later save could take a
    // shrunk font or a replaced tooltip for the designed one.
    if (!control->property(kDesignFont).isValid()) {
        control->setProperty(kDesignFont, control->font());
        control->setProperty(kDesignTip, control->toolTip());
        control->setProperty(kDesignName, control->accessibleName());
    }
    const QFont design = control->property(kDesignFont).value<QFont>();
    control->setProperty(kWhole, text);
    QFont font = design;
    // Font and text go in before measuring, because captionRoom asks the style about a button or
    // box as it stands now.
    control->setFont(font);
    setShownText(control, text);
    const int room = captionRoom(control);
    if (room <= 0) return;  // a caption the design does not show, as a tick box's
    // Each line of a caption counts alone.
    auto widest = [&](const QFont& f) {
        int most = 0;
        for (const QString& line : text.split('\n')) most = std::max(most, textWidth(f, line));
        return most;
    };
    // From 8 points the loop tries 7.75, 7.5 and so on down to 6, and stops at the first size that
    // fits. A font sized in pixels reports -1 here, so it is not shrunk and can only be elided.
    const double designed = design.pointSizeF();
    for (double points = designed - kStep; widest(font) > room && designed > 0 && points >= designed * kSmallest;
         points -= kStep) {
        font.setPointSizeF(points);
    }
    if (font != design) control->setFont(font);
    const bool elide = widest(font) > room;
    if (elide) {
        setShownText(control, QFontMetrics(font).elidedText(text, Qt::ElideRight, room));
        const QString name = control->property(kDesignName).toString();
        control->setToolTip(text);
        control->setAccessibleName(name.isEmpty() ? text : name + ", " + text);
        control->setProperty(kElided, true);
    } else if (control->property(kElided).toBool()) {
        // The caption fits again after an elided one. Without the flag, a call that never elided
        // would overwrite a tooltip set elsewhere since the first call.
        control->setToolTip(control->property(kDesignTip).toString());
        control->setAccessibleName(control->property(kDesignName).toString());
        control->setProperty(kElided, false);
    }
}

}  // namespace pelmar::ui
