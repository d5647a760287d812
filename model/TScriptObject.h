// The model's side of the scripting object model: a model object (or a
// formula value) makes its script object once, through the factory that the
// scripting host installs, keeps it by one reference and tells it when the
// model object goes away. Without a factory no script object is made.
#pragma once

class TFormulaValue;
class TLink;

class TScriptObject {
public:
  virtual ~TScriptObject() = default;
  virtual void AddRef() = 0;
  // The model object is gone: drops one reference; the others forget it.
  virtual void ObjectDeleted() = 0;
};

class TScriptObjectFactory {
public:
  virtual ~TScriptObjectFactory() = default;
  // The script object of a model object, bound to it and to the parent (whose trace hook it takes).
  virtual TScriptObject* MakeLinkObject(TLink* object, TScriptObject* parent) = 0;
  // The script object of a formula value.
  virtual TScriptObject* MakeCellObject(TFormulaValue* value, TScriptObject* parent) = 0;
};

// Installs the factory (null removes it); the caller keeps ownership.
void SetScriptObjectFactory(TScriptObjectFactory* factory);
TScriptObjectFactory* GetScriptObjectFactory();
