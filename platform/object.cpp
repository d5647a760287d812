/*
 * Keeps a static registry of run-time class records, filled by ClassRegistration objects during
 * static initialization, so that classes can be found and created by name. IsDerivedFrom walks the
 * chain of bases.
 */
#include "object.h"

#include <cstring>
#include <vector>

namespace platform {
namespace {

std::vector<const CRuntimeClass*>& Registry() {
  // A function-local static, so registrations made by other translation units' static initializers
  // find it already built.
  static std::vector<const CRuntimeClass*> classes;
  return classes;
}

}  // namespace

namespace internal {
ClassRegistration::ClassRegistration(const CRuntimeClass* record) { Registry().push_back(record); }
}  // namespace internal

const CRuntimeClass CObject::classCObject = {"CObject", nullptr, nullptr};
static const internal::ClassRegistration registrationCObject(&CObject::classCObject);

const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

BOOL CObject::IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

// Walks from this record through each base until the null end, so a class counts as derived from
// itself.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
    if (c == base) return TRUE;
  return FALSE;
}

const CRuntimeClass* CRuntimeClass::FromName(LPCSTR className) {
  if (!className) return nullptr;
  // A linear search by exact name; when two records share a name, the first one registered wins.
  for (const CRuntimeClass* c : Registry())
    if (std::strcmp(c->m_lpszClassName, className) == 0) return c;
  return nullptr;
}

CObject* CRuntimeClass::CreateObject(LPCSTR className) {
  const CRuntimeClass* c = FromName(className);
  return c ? c->CreateObject() : nullptr;
}

}  // namespace platform
