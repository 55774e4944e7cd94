// Configuration group: the print options (page 416): the header lines printed
// in advance, the separation between documents and the guillotine line.
#pragma once
#include "configuration/group.h"

class TConfigOpt : public TGrupoModulo {
public:
  TConfigOpt(TStationHost& host, TFluxoConfig& fluxo);

  void ConfigOptRead(vcl::TObject* Sender);
  void ConfigOptCopy(vcl::TObject* Sender);
  int ConfigOptValidate(bool show);
  bool ConfigOptLoad();
  void ConfigOptClear();
  void btConfigOptclearClick(vcl::TObject* Sender);
  // A radio group takes the item whose index is the dragged control's Tag.
  void ParaRGSNDragDrop(vcl::TObject* Sender, vcl::TObject* Source, int X, int Y);

  vcl::TEdit* edROConfigOptCli;  // "SIM"/"NÃO"; its Tag is the matching item (-1: none)
  vcl::TRadioGroup* rgConfigOptCli;
  TParCampos Sep, Gui;
  // A row the printer's answers never fill; kept hidden.
  vcl::TEdit* edROConfigOptMod;
  vcl::TRadioGroup* rgROConfigOptMod;
};
