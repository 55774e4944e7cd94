// The command and message editor: a modal window over the station's two
// small document kinds (operations/cmdformat.h). In message mode it composes a
// printer message from text, byte values and files and returns its bytes; in
// command mode it opens a command file, checks it and, on Ok, compiles it
// into "./VimbCmd.bin" for the command-file runner. Created once; what it
// holds survives from one showing to the next.
#pragma once
#include <cstdint>
#include <memory>

#include "operations/cmdformat.h"
#include "vcl/classes.h"
#include "vcl/dialogs.h"
#include "vcl/forms.h"
#include "vcl/imaging.h"
#include "vcl/memo.h"
#include "vcl/stdctrls.h"

// What the callers read after Ok.
struct _stResposta {
  vcl::TStringList* Titulos = nullptr;            // per compiled command: Tit + " [" + Com + "]"
  vcl::TStringList* Tamanhos = nullptr;           // per compiled command: its record's size in bytes
  std::uint8_t Bytes[cmdfmt::kMaxMensagem] = {};  // the last message read, decoded
  int NumBytes = 0;
  vcl::AnsiString Texto;  // that message as written, CR and LF removed
  // Digest of the compiled file the two lists describe: the runner sends
  // "./VimbCmd.bin" only while it is still that file.
  std::uint64_t Digest = cmdfmt::Digest({});
};

class TfmCommandStation : public vcl::TForm {
public:
  explicit TfmCommandStation(vcl::TComponent* AOwner);
  ~TfmCommandStation() override;

  // mode % 10: 0 command file, 1 message; 10 and up: editing files only (Sair
  // instead of Ok and Cancelar). 1 after Ok, 2 after Cancelar or Sair.
  int Mostra(int mode, const vcl::AnsiString& initialText);

  _stResposta Resposta;

  int Modo = 0;
  vcl::AnsiString Cabecalho, Rodape;
  vcl::AnsiString NomeArquivo;
  bool SemNome = true;
  vcl::AnsiString TextoSalvo;

  vcl::TSpeedButton* btNew;
  vcl::TSpeedButton* btOpen;
  vcl::TSpeedButton* btSave;
  vcl::TSpeedButton* btSaveAs;
  vcl::TLabel* lbTitulo;
  vcl::TLabel* lbFileName;
  vcl::TMemo* mmRes;
  vcl::TBitBtn* btClr;
  vcl::TGroupBox* gbTxt;
  vcl::TEdit* edTxtBin;
  vcl::TBitBtn* btTxtBin;
  vcl::TMemo* mmTxtTxt;
  vcl::TBitBtn* btTxtAdd;
  vcl::TLabel* lbTxtTxtLen;
  vcl::TBitBtn* btTxtCRLF;
  vcl::TBitBtn* btTxtClr;
  vcl::TEdit* edTxtFile;
  vcl::TBitBtn* btTxtFile;
  vcl::TBitBtn* btTxtFileAdd;
  vcl::TLabel* lbTxtLLoad;
  vcl::TLabel* lbTxtLoad;
  vcl::TBitBtn* btOk;
  vcl::TBitBtn* btCancel;
  vcl::TBitBtn* btSair;
  vcl::TOpenDialog* diOpen;
  vcl::TSaveDialog* diSave;
  vcl::TOpenDialog* diFile;

  void btNewClick(vcl::TObject* Sender);
  void btOpenClick(vcl::TObject* Sender);
  void btSaveClick(vcl::TObject* Sender);
  void btSaveAsClick(vcl::TObject* Sender);
  void btClrClick(vcl::TObject* Sender);
  void btTxtBinClick(vcl::TObject* Sender);
  void btTxtAddClick(vcl::TObject* Sender);
  void btTxtCRLFClick(vcl::TObject* Sender);
  void btTxtClrClick(vcl::TObject* Sender);
  void mmTxtTxtChange(vcl::TObject* Sender);
  void edTxtFileChange(vcl::TObject* Sender);
  void btTxtFileClick(vcl::TObject* Sender);
  void btTxtFileAddClick(vcl::TObject* Sender);
  void btOkClick(vcl::TObject* Sender);
  void btCancelClick(vcl::TObject* Sender);
  void btSairClick(vcl::TObject* Sender);

  void Limpa();
  vcl::AnsiString Res() const;  // the memo less its closing text
  bool Salvar(bool askName);
  bool Saved() const;
  // 0 valid, 1 bad structure, 2 wrong kind or bad content; a message read
  // without fault becomes Resposta's message, and a compile's lists replace
  // Resposta's only when the compiled file was written.
  int LoadFile(const vcl::AnsiString& text, bool compile);
  static vcl::AnsiString GetName(const vcl::AnsiString& path);

private:
  void Adiciona(const vcl::AnsiString& s);
  void MostraNome(const vcl::AnsiString& nome);  // the document's name, in the label and its hint
  bool Pergunta();  // the unsaved-document question: false stops the action
  bool GravaCompilado(const cmdfmt::TCompilado& k);
  std::unique_ptr<vcl::TStringList> titulos_, tamanhos_;
  vcl::TPicture glifos_[4];  // the file buttons' pictures (each button keeps a pointer)
  bool avisou_ = false;      // the last LoadFile showed why the content is invalid
  bool naoGravou_ = false;   // the last LoadFile could not write the compiled file (its box shown)
};

extern TfmCommandStation* fmCommandStation;
