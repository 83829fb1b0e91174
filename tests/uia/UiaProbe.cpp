// Prints what UI Automation tells a screen reader about each open window of a Qt program:
// one line a window, "key=value" fields apart by tabs, the line breaks of a text as "\n".
// Run by scripts/uia-check under Wine beside pelmar.exe.
//
// It reads only the windows' own elements, through the client functions of
// UIAutomationCore.dll: Wine 8 has no IUIAutomation object, and a step from a window to the
// controls in it (UiaNavigate) leaves a Qt program hanging there.
#include <ole2.h>
#include <oleauto.h>
#include <uiautomationclient.h>
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// The core's client side as Windows declares it in UIAutomationCoreApi.h; MinGW's copy of
// that header has only the provider side.
DECLARE_HANDLE(HUIANODE);
using NodeFromHandle = HRESULT(WINAPI*)(HWND, HUIANODE*);
using NodeRelease = BOOL(WINAPI*)(HUIANODE);
using GetPropertyValue = HRESULT(WINAPI*)(HUIANODE, PROPERTYID, VARIANT*);

NodeFromHandle nodeFromHandle;
NodeRelease nodeRelease;
GetPropertyValue getPropertyValue;

// Identifiers newer than MinGW's header, or missing from it.
constexpr PROPERTYID kIsDialog = 30174;  // UIA_IsDialogPropertyId
constexpr long kWindowControl = 50032;   // UIA_WindowControlTypeId
constexpr long kMenuControl = 50009;     // UIA_MenuControlTypeId

template <class Function>
Function resolve(HMODULE library, const char* name) {
    // Through void(*)(), which converts to every function type without a warning.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

std::string utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string out(static_cast<std::size_t>(size - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

std::string controlType(long id) {
    switch (id) {
        case kWindowControl: return "Window";
        case kMenuControl: return "Menu";
        default: return std::to_string(id);
    }
}

// A property as text; a failure as the failing code.
std::string property(HUIANODE node, PROPERTYID id) {
    VARIANT value;
    VariantInit(&value);
    const HRESULT hr = getPropertyValue(node, id, &value);
    if (FAILED(hr)) return "error " + std::to_string(static_cast<unsigned long>(hr));
    std::string text;
    if (value.vt == VT_BSTR) text = utf8(value.bstrVal);
    if (value.vt == VT_BOOL) text = value.boolVal ? "true" : "false";
    if (value.vt == VT_I4)
        text = id == UIA_ControlTypePropertyId ? controlType(value.lVal) : std::to_string(value.lVal);
    VariantClear(&value);
    std::string escaped;
    for (char c : text) {
        if (c == '\n') {
            escaped += "\\n";
        } else if (c != '\r' && c != '\t') {
            escaped += c;
        }
    }
    return escaped;
}

BOOL CALLBACK printWindow(HWND window, LPARAM) {
    wchar_t className[256];
    if (!IsWindowVisible(window) || GetClassNameW(window, className, 256) == 0) return TRUE;
    if (wcsncmp(className, L"Qt", 2) != 0) return TRUE;
    HUIANODE node = nullptr;
    const HRESULT hr = nodeFromHandle(window, &node);
    if (FAILED(hr)) {
        std::printf("window\terror=%lu\n", static_cast<unsigned long>(hr));
        return TRUE;
    }
    std::printf("window\ttype=%s\tname=%s\tid=%s\tdialog=%s\tfocus=%s\tdescription=%s\n",
                property(node, UIA_ControlTypePropertyId).c_str(), property(node, UIA_NamePropertyId).c_str(),
                property(node, UIA_AutomationIdPropertyId).c_str(), property(node, kIsDialog).c_str(),
                property(node, UIA_HasKeyboardFocusPropertyId).c_str(),
                property(node, UIA_FullDescriptionPropertyId).c_str());
    nodeRelease(node);
    return TRUE;
}

}  // namespace

int main() {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    HMODULE core = LoadLibraryW(L"uiautomationcore.dll");
    if (core) {
        nodeFromHandle = resolve<NodeFromHandle>(core, "UiaNodeFromHandle");
        nodeRelease = resolve<NodeRelease>(core, "UiaNodeRelease");
        getPropertyValue = resolve<GetPropertyValue>(core, "UiaGetPropertyValue");
    }
    if (!nodeFromHandle || !nodeRelease || !getPropertyValue) {
        std::fprintf(stderr, "UIAutomationCore.dll lacks the client functions\n");
        return 1;
    }
    EnumWindows(printWindow, 0);
    std::fflush(stdout);
    CoUninitialize();
    return 0;
}
