/*
 * Turns a window's table of twips, colours and fonts into child widgets. buildControls prepares
 * the inner area, sorts the controls by layer, has create make each one and then applies place,
 * font and texts; the tab order comes last, when all widgets exist. The widgets belong to the
 * inner area as its Qt children, and the returned hash only finds them, so a name may occur once
 * per design.
 */
#include "ui/DesignBuilder.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <algorithm>
#include <limits>

#include "ui/Colours.h"
#include "ui/DesignLabel.h"
#include "ui/DesignList.h"
#include "ui/FittedCaption.h"
#include "ui/PanelWidget.h"

namespace pelmar::ui {

namespace {

QStringList familiesFor(const std::string& family) {
    const QString name = QString::fromStdString(family);
    if (family == "Arial") return {name, "Liberation Sans", "Arimo"};
    if (family == "Verdana") return {name, "DejaVu Sans"};
    // The narrow MS Sans Serif is nearer to Arial's widths than to DejaVu Sans's.
    if (family == "MS Sans Serif") return {name, "Microsoft Sans Serif", "Liberation Sans", "Arial"};
    return {name};
}

QRect geometryOf(const ControlDesign& c) {
    if (c.kind == ControlKind::Line) {
        // A two-pixel line centred on its x.
        return QRect(pixels(c.left) - 1, pixels(c.top), 2, pixels(c.top + c.height) - pixels(c.top));
    }
    return QRect(pixels(c.left), pixels(c.top), pixels(c.width), pixels(c.height));
}

void setColour(QWidget* w, QPalette::ColorRole role, Colour colour) {
    // toQColor would turn kNoColour, 0xFFFFFFFF, into white. Returning early keeps the inherited
    // colour.
    if (colour == kNoColour) return;
    QPalette p = w->palette();
    p.setColor(role, toQColor(colour));
    w->setPalette(p);
}

QWidget* create(const ControlDesign& c, QWidget* inner) {
    const QString caption = QString::fromStdString(c.caption);
    switch (c.kind) {
        case ControlKind::Panel:
            // A missing border is passed as an invalid QColor, again because toQColor would make
            // it white.
            return new PanelWidget(toQColor(c.back), c.border == kNoColour ? QColor() : toQColor(c.border), c.rounded,
                                   inner);
        case ControlKind::Line: return new PanelWidget(toQColor(c.border), QColor(), false, inner);
        case ControlKind::Label: {
            auto* l = new DesignLabel(c.back == kNoColour, c.singleBorder, inner);
            l->setText(caption);
            l->setAlignment((c.leftAligned ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignTop);
            setColour(l, QPalette::Window, c.back);
            setColour(l, QPalette::WindowText, c.text);
            return l;
        }
        case ControlKind::TextBox: {
            auto* e = new QLineEdit(inner);
            e->setAlignment(Qt::AlignCenter);
            e->setMaxLength(std::numeric_limits<int>::max());  // no length limit
            // Text boxes and lists draw their background with Base and their text with Text, while
            // labels and check boxes use Window and WindowText.
            setColour(e, QPalette::Base, c.back);
            setColour(e, QPalette::Text, c.text);
            return e;
        }
        case ControlKind::CheckBox: {
            auto* b = new QCheckBox(caption, inner);
            b->setAutoFillBackground(true);
            setColour(b, QPalette::Window, c.back);
            setColour(b, QPalette::WindowText, c.text);
            return b;
        }
        case ControlKind::Button: {
            auto* b = new QPushButton(caption, inner);
            // An auto-default button in a dialog would be pressed by Enter.
            b->setAutoDefault(false);
            setColour(b, QPalette::Button, c.back);
            return b;
        }
        case ControlKind::List: {
            auto* v = new DesignList(inner);
            setColour(v, QPalette::Base, c.back);
            setColour(v, QPalette::Text, c.text);
            return v;
        }
    }
    // Without a default case above, the compiler can warn when a new kind is left out.
    return nullptr;
}

}  // namespace

QFont designFont(const FontDesign& font, const QFont& windowFont) {
    if (font.family.empty()) return windowFont;
    QFont f;
    f.setFamilies(familiesFor(font.family));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(font.points);
    f.setBold(font.bold);
    return f;
}

QHash<QString, QWidget*> buildControls(const WindowDesign& design, QWidget* inner) {
    inner->setFixedSize(pixels(design.width), pixels(design.height));
    if (design.back != kNoColour) {
        inner->setAutoFillBackground(true);
        setColour(inner, QPalette::Window, design.back);
    }
    // With an empty family this is the inner area's font unchanged, and controls with kWindowFont
    // inherit it.
    const QFont windowFont = designFont(design.font, inner->font());
    if (!design.font.family.empty()) inner->setFont(windowFont);

    std::vector<const ControlDesign*> order;
    for (const ControlDesign& c : design.controls) order.push_back(&c);
    // Siblings created later lie in front.
    std::stable_sort(order.begin(), order.end(), [](const ControlDesign* a, const ControlDesign* b) {
        return stackingLayer(a->kind) < stackingLayer(b->kind);
    });

    QHash<QString, QWidget*> controls;
    for (const ControlDesign* c : order) {
        QWidget* w = create(*c, inner);
        w->setObjectName(QString::fromStdString(c->name));
        w->setGeometry(geometryOf(*c));
        w->setFont(designFont(c->font, windowFont));
        if (!c->tooltip.empty()) w->setToolTip(QString::fromStdString(c->tooltip));
        if (!c->accessibleName.empty()) w->setAccessibleName(QString::fromStdString(c->accessibleName));
        if (!c->accessibleDescription.empty())
            w->setAccessibleDescription(QString::fromStdString(c->accessibleDescription));
        // Hiding a child explicitly keeps it hidden when its window is shown later.
        w->setVisible(c->visible);
        if (!c->caption.empty() &&
            (c->kind == ControlKind::Label || c->kind == ControlKind::Button || c->kind == ControlKind::CheckBox)) {
            // create has already set the plain caption; it is set again here because size and font
            // are final only now.
            setFittedCaption(w, QString::fromStdString(c->caption));
        }
        controls.insert(w->objectName(), w);
    }
    // Links neighbours in pairs: A, B, C gives A to B, then B to C. An empty list or a single name
    // links nothing.
    for (std::size_t i = 1; i < design.tabOrder.size(); ++i) {
        QWidget::setTabOrder(controls.value(QString::fromStdString(design.tabOrder[i - 1])),
                             controls.value(QString::fromStdString(design.tabOrder[i])));
    }
    return controls;
}

void useDesignStyle() {
    // The palette stays the user's: the system colours of the design follow it.
    if (QStyle* fusion = QStyleFactory::create("Fusion")) QApplication::setStyle(fusion);
}

}  // namespace pelmar::ui
