// The static Qt of the Windows build is built without Direct2D, and so without its DirectWrite
// font engine; yet its print engine, built with DirectWrite, asks a font of that engine for
// an HFONT. No such font exists in this Qt, so that call is never made: this definition only
// lets pelmar.exe link. A Qt built with Direct2D has the engine and leaves this file empty.
#include <QtGlobal>

#ifdef Q_OS_WIN
#include <QtGui/private/qtgui-config_p.h>
#if QT_CONFIG(directwrite) && !QT_CONFIG(direct2d)
#include <QtGui/private/qwindowsfontenginedirectwrite_p.h>

QT_BEGIN_NAMESPACE
HFONT QWindowsFontEngineDirectWrite::createHFONT() const { return nullptr; }
QT_END_NAMESPACE
#endif
#endif
