/*
 * Builds an editor tool bar with Open, Undo and Redo buttons, one checkable button for each kTools
 * entry in an exclusive group, a colour box and a width spin box. User actions leave through
 * std::function members, each tested before the call, so an unset callback is simply ignored.
 * setTool, setChoices and setUndoRedo push the editor's state back into the widgets without
 * reporting it as a new choice: tool buttons report only through clicked, which setChecked does
 * not emit, and setChoices blocks signals. Every child widget and the button group are parented to
 * the bar, so Qt deletes them with it.
 */
#include "ui/annotate/annotation_bar.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>

#include "core/settings/keys.h"
#include "ui/toolkit/color_box.h"

namespace pelko {

namespace {

// name becomes the button's object name and hint its tooltip.
struct ToolDesign {
    AnnotateTool tool;
    const char* name;
    const char* hint;
};

// The order here is the order of the tool buttons on the bar.
constexpr ToolDesign kTools[] = {
    {AnnotateTool::Select, "toolSelect", "Select, move and resize annotations"},
    {AnnotateTool::Arrow, "toolArrow", "Arrow"},
    {AnnotateTool::Line, "toolLine", "Line"},
    {AnnotateTool::Rectangle, "toolRectangle", "Rectangle"},
    {AnnotateTool::Ellipse, "toolEllipse", "Ellipse"},
    {AnnotateTool::Pen, "toolPen", "Freehand pen"},
    {AnnotateTool::Highlighter, "toolHighlighter", "Highlighter"},
    {AnnotateTool::Text, "toolText", "Text"},
    {AnnotateTool::Marker, "toolMarker", "Numbered marker"},
    {AnnotateTool::Redact, "toolRedact", "Redact: cover with a solid box"},
    {AnnotateTool::Pixelate, "toolPixelate", "Pixelate beyond recovery"},
    {AnnotateTool::Crop, "toolCrop", "Crop image"},
};

// The tools' small pictures, drawn so that they follow no theme's icon set.
QIcon toolIcon(AnnotateTool tool) {
    // A transparent 16 by 16 canvas matching the bar's icon size; shapes use half-pixel
    // coordinates so that thin antialiased strokes sit on pixel centres.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 40, 40);
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The switch has no default: a tool without a case gets a blank icon.
    switch (tool) {
        case AnnotateTool::Select: {
            QPainterPath pointer;
            pointer.moveTo(4, 2);
            pointer.lineTo(4, 14);
            pointer.lineTo(7, 11);
            pointer.lineTo(9.5, 15);
            pointer.lineTo(11, 14);
            pointer.lineTo(8.5, 10);
            pointer.lineTo(12, 10);
            pointer.closeSubpath();
            // Filled white and outlined in ink so that the pointer shows on light and dark bars
            // alike.
            p.setBrush(Qt::white);
            p.drawPath(pointer);
            break;
        }
        case AnnotateTool::Arrow:
            p.drawLine(QPointF(2.5, 13.5), QPointF(12, 4));
            p.setBrush(ink);
            p.drawPolygon(QPolygonF({QPointF(14, 2), QPointF(8, 4), QPointF(12, 8)}));
            break;
        case AnnotateTool::Line:
            p.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 2.5));
            break;
        case AnnotateTool::Rectangle:
            p.drawRect(QRectF(2.5, 3.5, 11, 9));
            break;
        case AnnotateTool::Ellipse:
            p.drawEllipse(QRectF(1.5, 3.5, 13, 9));
            break;
        case AnnotateTool::Pen: {
            QPainterPath squiggle;
            squiggle.moveTo(2, 12);
            squiggle.cubicTo(5, 2, 8, 16, 14, 4);
            p.drawPath(squiggle);
            break;
        }
        case AnnotateTool::Highlighter:
            // A wide translucent yellow band with a thin ink stroke drawn over its middle.
            p.setPen(QPen(QColor(250, 210, 0, 200), 6, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(QPointF(1, 9), QPointF(15, 9));
            p.setPen(QPen(ink, 1.2));
            p.drawLine(QPointF(3, 9), QPointF(13, 9));
            break;
        case AnnotateTool::Text: {
            QFont font;
            font.setPixelSize(14);
            font.setBold(true);
            p.setFont(font);
            p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("T"));
            break;
        }
        case AnnotateTool::Marker: {
            p.setBrush(QColor(220, 40, 40));
            // The disc has no outline; the pen is set to white afterwards for the digit.
            p.setPen(Qt::NoPen);
            p.drawEllipse(QRectF(1, 1, 14, 14));
            QFont font;
            font.setPixelSize(10);
            font.setBold(true);
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, QStringLiteral("1"));
            break;
        }
        case AnnotateTool::Redact:
            p.fillRect(QRectF(1, 4, 14, 8), ink);
            break;
        case AnnotateTool::Pixelate:
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < 4; ++x) {
                    // Each 4-pixel cell gets a grey from 60 to 220 in steps of 40. Example: x 1, y
                    // 0 gives (7 % 5) = 2, level 140; x 0, y 1 gives (13 % 5) = 3, level 180.
                    const int level = 60 + ((x * 7 + y * 13) % 5) * 40;
                    p.fillRect(QRectF(x * 4, y * 4, 4, 4), QColor(level, level, level));
                }
            }
            break;
        case AnnotateTool::Crop:
            // Two overlapping L shapes; the later drawLine calls share the pen set before the
            // switch.
            p.drawLine(QPointF(4.5, 1), QPointF(4.5, 11.5));
            p.drawLine(QPointF(4.5, 11.5), QPointF(15, 11.5));
            p.drawLine(QPointF(1, 4.5), QPointF(11.5, 4.5));
            p.drawLine(QPointF(11.5, 4.5), QPointF(11.5, 15));
            break;
    }
    return QIcon(pixmap);
}

Rgb fromQColor(const QColor& c) {
    // Drops alpha; each component is already in 0 to 255, so the uint8 casts keep it.
    return {std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue())};
}

}  // namespace

AnnotationBar::AnnotationBar(QWidget* parent) : QToolBar(parent) {
    // The object name is used as it stands; the 16-pixel icon size matches toolIcon's pixmaps.
    setObjectName(QStringLiteral("sToolBar3"));
    setFixedHeight(29);
    setIconSize(QSize(16, 16));

    QToolButton* openButton = addButton("sbOpen", QStringLiteral("Open an image in a new tab"),
                                        style()->standardIcon(QStyle::SP_DialogOpenButton));
    openButton->setText(QStringLiteral("Open"));
    // Only Open shows a label beside its icon; addButton sets every button to icon only.
    openButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_undoButton = addButton("sbUndo", QStringLiteral("Undo (Ctrl+Z)"),
                             style()->standardIcon(QStyle::SP_ArrowBack));
    m_redoButton = addButton("sbRedo", QStringLiteral("Redo (Ctrl+Shift+Z)"),
                             style()->standardIcon(QStyle::SP_ArrowForward));
    // The bar is the connection's context, so the lambda stops firing once the bar is destroyed.
    connect(openButton, &QToolButton::clicked, this, [this] {
        if (openClicked) {
            openClicked();
        }
    });
    connect(m_undoButton, &QToolButton::clicked, this, [this] {
        if (undoClicked) {
            undoClicked();
        }
    });
    connect(m_redoButton, &QToolButton::clicked, this, [this] {
        if (redoClicked) {
            redoClicked();
        }
    });
    addSeparator();

    auto* group = new QButtonGroup(this);
    // Exclusive, so checking one tool button unchecks the one checked before.
    group->setExclusive(true);
    for (const ToolDesign& design : kTools) {
        QToolButton* button =
            addButton(design.name, QString::fromLatin1(design.hint), toolIcon(design.tool));
        button->setCheckable(true);
        group->addButton(button);
        m_toolButtons.emplace_back(design.tool, button);
        const AnnotateTool tool = design.tool;
        // The tool is captured by value; the loop's design reference does not outlive the
        // iteration.
        connect(button, &QToolButton::clicked, this, [this, tool] {
            if (toolChosen) {
                toolChosen(tool);
            }
        });
    }
    addSeparator();

    m_colorBox = new ColorBox(this);
    m_colorBox->setObjectName(QStringLiteral("annotateColor"));
    m_colorBox->setToolTip(QStringLiteral("Colour of annotations"));
    addWidget(m_colorBox);
    connect(m_colorBox, &ColorBox::colorChanged, this, [this] {
        if (colorChosen) {
            // Reads the colour back from the box at the time of the signal and reports it without
            // alpha.
            colorChosen(fromQColor(m_colorBox->color()));
        }
    });
    auto* widthLabel = new QLabel(QStringLiteral(" Width "), this);
    addWidget(widthLabel);
    m_widthBox = new QSpinBox(this);
    m_widthBox->setObjectName(QStringLiteral("annotateWidth"));
    m_widthBox->setToolTip(QStringLiteral("Width of lines, size of text and markers"));
    // The spin box keeps the width inside the settings key's range, so widthChosen gets only
    // values in it.
    m_widthBox->setRange(keys::annotateWidth.range.min, keys::annotateWidth.range.max);
    addWidget(m_widthBox);
    connect(m_widthBox, &QSpinBox::valueChanged, this, [this](int value) {
        if (widthChosen) {
            widthChosen(value);
        }
    });
    // Starts on Select without calling toolChosen, since setChecked emits no clicked.
    setTool(AnnotateTool::Select);
}

QToolButton* AnnotationBar::addButton(const char* name, const QString& hint, const QIcon& icon) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setIcon(icon);
    button->setIconSize(QSize(16, 16));
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Buttons appear on the bar in the order addButton is called.
    addWidget(button);
    return button;
}

void AnnotationBar::setTool(AnnotateTool tool) {
    // A tool with no button leaves the checked button unchanged.
    for (auto& [t, button] : m_toolButtons) {
        if (t == tool) {
            button->setChecked(true);
        }
    }
}

void AnnotationBar::setChoices(Rgb color, int width) {
    // Blocks colorChanged and valueChanged while the values are set, so neither colorChosen nor
    // widthChosen fires; the blockers lift at scope end.
    const QSignalBlocker quietColor(m_colorBox);
    const QSignalBlocker quietWidth(m_widthBox);
    // The colour box takes the value as a signed 32-bit colour reference.
    m_colorBox->setColorValue(std::int32_t(toColorRef(color)));
    m_widthBox->setValue(width);
}

void AnnotationBar::setUndoRedo(bool canUndo, bool canRedo) {
    m_undoButton->setEnabled(canUndo);
    m_redoButton->setEnabled(canRedo);
}

}  // namespace pelko
