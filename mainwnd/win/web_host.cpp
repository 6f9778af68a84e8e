/*
 * Embeds the WebBrowser control in-place in a parent window and serves as its client site,
 * in-place site, frame and event sink. Create makes the OLE object, hands it this object as site,
 * activates it over the rectangle and takes its IWebBrowser2; it then tries to subscribe to the
 * browser events, and a failed subscription does not fail Create. Destroy undoes these steps, and
 * both Create and the destructor run it first. Invoke cancels new-window and window-closing
 * requests and reports each one to the callbacks. Reference counting never deletes the host.
 */
#include "mainwnd/win/web_host.h"

#include <oleauto.h>

#include "win/afx.h"

namespace {
// {8856F961-340A-11D0-A96B-00C04FD705A2}
const CLSID kClsidWebBrowser = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
// {25336920-03F9-11CF-8FD0-00AA00686F13}: the engine's HTML document.
const CLSID kClsidHtmlDocument = {0x25336920, 0x03F9, 0x11CF, {0x8F, 0xD0, 0x00, 0xAA, 0x00, 0x68, 0x6F, 0x13}};
// {D30C1661-CDAF-11D0-8A3E-00C04FC9E26E}
const IID kIidWebBrowser2 = {0xD30C1661, 0xCDAF, 0x11D0, {0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}};
// {34A715A0-6587-11D0-924A-0020AFC7AC4D}
const IID kDiidWebBrowserEvents2 = {0x34A715A0, 0x6587, 0x11D0, {0x92, 0x4A, 0x00, 0x20, 0xAF, 0xC7, 0xAC, 0x4D}};

constexpr DISPID kDispidWindowClosing = 263;
constexpr DISPID kDispidNewWindow3 = 273;
}  // namespace

CWebHost::~CWebHost() { Destroy(); }

// True only when the HTML document object can be created; it is released straight away.
bool CWebHost::EngineAvailable() {
  IUnknown* document = nullptr;
  if (FAILED(CoCreateInstance(kClsidHtmlDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                              reinterpret_cast<void**>(&document))) ||
      !document)
    return false;
  document->Release();
  return true;
}

bool CWebHost::Create(HWND parent, const RECT& rect) {
  // Create can be called again: whatever was built before is torn down first.
  Destroy();
  m_hParent = parent;
  m_rect = rect;
  if (FAILED(CoCreateInstance(kClsidWebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                              reinterpret_cast<void**>(&m_pObject))) ||
      !m_pObject) {
    m_pObject = nullptr;
    return false;
  }
  // The client site is set before DoVerb, which asks this site for its window and context through
  // GetWindow and GetWindowContext; any failure tears everything down through Destroy.
  bool ok = SUCCEEDED(m_pObject->SetClientSite(this)) &&
            SUCCEEDED(m_pObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, this, 0, parent, &m_rect)) &&
            SUCCEEDED(m_pObject->QueryInterface(kIidWebBrowser2, reinterpret_cast<void**>(&m_pBrowser))) &&
            m_pBrowser;
  if (!ok) {
    Destroy();
    return false;
  }
  IConnectionPointContainer* points = nullptr;
  if (SUCCEEDED(m_pBrowser->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points)))) {
    if (SUCCEEDED(points->FindConnectionPoint(kDiidWebBrowserEvents2, &m_pEvents)) &&
        FAILED(m_pEvents->Advise(static_cast<IDispatch*>(this), &m_dwCookie))) {
      // Released on a failed Advise so that Destroy does not call Unadvise with an unused cookie.
      m_pEvents->Release();
      m_pEvents = nullptr;
    }
    points->Release();
  }
  Move(rect);
  return true;
}

// Events are unadvised first, then the browser is released; SetClientSite(nullptr) after Close
// makes the control drop its pointer to this host.
void CWebHost::Destroy() {
  if (m_pEvents) {
    m_pEvents->Unadvise(m_dwCookie);
    m_pEvents->Release();
    m_pEvents = nullptr;
  }
  if (m_pBrowser) {
    m_pBrowser->Release();
    m_pBrowser = nullptr;
  }
  if (m_pObject) {
    m_pObject->Close(OLECLOSE_NOSAVE);
    m_pObject->SetClientSite(nullptr);
    m_pObject->Release();
    m_pObject = nullptr;
  }
}

void CWebHost::Move(const RECT& rect) {
  // The rectangle is kept even with no control, since GetWindowContext reports it as both position
  // and clip.
  m_rect = rect;
  if (!m_pObject) return;
  IOleInPlaceObject* inPlace = nullptr;
  if (SUCCEEDED(m_pObject->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace)))) {
    inPlace->SetObjectRects(&m_rect, &m_rect);
    inPlace->Release();
  }
}

bool CWebHost::Navigate(const std::string& address) {
  if (!m_pBrowser) return false;
  BSTR url = SysAllocString(Wide(address).c_str());
  // VariantInit gives VT_EMPTY, and that one value is passed for all four optional arguments.
  VARIANT empty;
  VariantInit(&empty);
  HRESULT hr = m_pBrowser->Navigate(url, &empty, &empty, &empty, &empty);
  SysFreeString(url);
  return SUCCEEDED(hr);
}

STDMETHODIMP CWebHost::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // IUnknown maps to the client-site base so every request for it gets the same pointer; the
  // events IID gets the IDispatch base, which the connection point accepts as the sink.
  if (iid == IID_IUnknown || iid == IID_IOleClientSite) *object = static_cast<IOleClientSite*>(this);
  else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite) *object = static_cast<IOleInPlaceSite*>(this);
  else if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame) *object = static_cast<IOleInPlaceFrame*>(this);
  else if (iid == IID_IDispatch || iid == kDiidWebBrowserEvents2) *object = static_cast<IDispatch*>(this);
  else return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

STDMETHODIMP CWebHost::GetContainer(IOleContainer** container) {
  if (container) *container = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP CWebHost::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = m_hParent;
  return S_OK;
}

STDMETHODIMP CWebHost::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT position,
                                        LPRECT clip, LPOLEINPLACEFRAMEINFO info) {
  // The host is its own frame, and it AddRefs the pointer it hands out; no document window is
  // given, and the frame info has no accelerators.
  if (frame) {
    *frame = this;
    AddRef();
  }
  if (doc) *doc = nullptr;
  if (position) *position = m_rect;
  if (clip) *clip = m_rect;
  if (info) {
    info->fMDIApp = FALSE;
    info->hwndFrame = m_hParent;
    info->haccel = nullptr;
    info->cAccelEntries = 0;
  }
  return S_OK;
}

STDMETHODIMP CWebHost::GetTypeInfoCount(UINT* count) {
  if (count) *count = 0;
  return S_OK;
}

STDMETHODIMP CWebHost::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) {
  if (!params) return S_OK;
  // Arguments arrive last first.
  if (id == kDispidNewWindow3 && params->cArgs >= 5) {
    // For the five-argument new-window event, index 3 holds the second argument, the cancel flag,
    // and index 0 the last one, the address; a non-string address reaches the callback as an empty
    // string.
    if (VARIANT_BOOL* cancel = params->rgvarg[3].pboolVal) *cancel = VARIANT_TRUE;
    BSTR url = params->rgvarg[0].vt == VT_BSTR ? params->rgvarg[0].bstrVal : nullptr;
    if (m_onNewWindow) m_onNewWindow(url ? Narrow(url) : std::string());
  } else if (id == kDispidWindowClosing && params->cArgs >= 2) {
    // With two arguments, index 0 is the last one, the cancel flag; closing is cancelled whether
    // or not a callback is set.
    if (VARIANT_BOOL* cancel = params->rgvarg[0].pboolVal) *cancel = VARIANT_TRUE;
    if (m_onWindowClosing) m_onWindowClosing();
  }
  return S_OK;
}
