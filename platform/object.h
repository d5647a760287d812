#pragma once
// CObject and run-time classes in the class-library manner: every class that
// declares itself with DECLARE_DYNAMIC answers its CRuntimeClass, IsKindOf
// walks the chain of bases, and a class declared with DECLARE_DYNCREATE can be
// made by its record or by its name.
#include "windef.h"

namespace platform {

class CObject;

struct CRuntimeClass {
  LPCSTR m_lpszClassName;
  const CRuntimeClass* m_pBaseClass;
  CObject* (*m_pfnCreateObject)();  // null for classes that cannot be made dynamically

  // A new object of the class, or null when the class cannot be made dynamically.
  CObject* CreateObject() const;
  BOOL IsDerivedFrom(const CRuntimeClass* base) const;
  // The registered class of that name, or null.
  static const CRuntimeClass* FromName(LPCSTR className);
  static CObject* CreateObject(LPCSTR className);
};

namespace internal {
// Registers a class record so that it can be found by name.
struct ClassRegistration {
  explicit ClassRegistration(const CRuntimeClass* record);
};
}  // namespace internal

class CObject {
 public:
  virtual ~CObject() = default;
  virtual const CRuntimeClass* GetRuntimeClass() const;
  BOOL IsKindOf(const CRuntimeClass* cls) const;
  static const CRuntimeClass classCObject;
};

#define RUNTIME_CLASS(name) (&name::class##name)

#define DECLARE_DYNAMIC(name)                   \
 public:                                        \
  static const ::platform::CRuntimeClass class##name; \
  const ::platform::CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(name) \
  DECLARE_DYNAMIC(name)         \
  static ::platform::CObject* CreateObject();

#define KN_IMPLEMENT_RUNTIMECLASS(name, base, creator)                                                 \
  const ::platform::CRuntimeClass name::class##name = {#name, RUNTIME_CLASS(base), creator};             \
  const ::platform::CRuntimeClass* name::GetRuntimeClass() const { return RUNTIME_CLASS(name); }       \
  static const ::platform::internal::ClassRegistration knRegistration##name(RUNTIME_CLASS(name));

#define IMPLEMENT_DYNAMIC(name, base) KN_IMPLEMENT_RUNTIMECLASS(name, base, nullptr)

#define IMPLEMENT_DYNCREATE(name, base)                           \
  ::platform::CObject* name::CreateObject() { return new name; } \
  KN_IMPLEMENT_RUNTIMECLASS(name, base, name::CreateObject)

}  // namespace platform
