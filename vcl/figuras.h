// The station's small pictures, drawn here in code: the main window's,
// its pages' and its windows', kept below the window and the page modules,
// which all use them. Each has the transparent key colour in its
// bottom-left pixel, so a TImage with Transparent set, or a button glyph,
// shows only the drawing.
#pragma once
#include "vcl/imaging.h"
#include "vcl/stdctrls.h"

namespace vcl::figuras {

// The colour left out when the picture is shown: the window's background,
// so the smoothed edges of round shapes blend with what lies behind them.
constexpr vcl::TColor kFundoFigura = 16643039;

// Serial port pictures (48 x 48): 0 the bare port, 1 a port chosen (plug in),
// 2 connected (plug in with a green mark).
void DesenhaPorta(vcl::TBitmap* b, int estado);
// Status lamp (16 x 16), lit or unlit.
void DesenhaLampada(vcl::TBitmap* b, bool acesa);
// The program's picture in the header (40 x 40): a receipt printer.
void DesenhaImpressora(vcl::TBitmap* b);
// Glyph of the footer's exit button (20 x 20): a door with an arrow leaving it.
void DesenhaSaida(vcl::TBitmap* b);

// Status-bar pictures of the two recordings (24 x 24): the communication
// capture (a sheet with the two directions of the link) and the command
// recording (a sheet of commands with the recording mark).
void DesenhaGravacaoCOM(vcl::TBitmap* b);
void DesenhaGravacaoCMD(vcl::TBitmap* b);

// Glyphs of a document's file buttons (20 x 20).
enum class TBotaoArquivo { Novo, Abrir, Salvar, SalvarComo };
void DesenhaBotaoArquivo(vcl::TBitmap* b, TBotaoArquivo qual);

// Pictures of the buttons that show no caption (the menus' buttons with their
// text beside them, the footer's, the log panel's), by what the button does.
// 20 x 20, but the log panel's two (16 x 16).
enum class TFiguraBotao {
  // the document menus
  AbrirDocumento,
  CancelarDocumento,
  CCD,
  RegistrarItem,
  CancelarItem,
  DescAcrescItem,
  CancelarDescAcrescItem,
  DescAcrescSubtotal,
  CancelarDescAcrescSubtotal,
  Pagar,
  Encerrar,
  Estornar,
  IdentificarConsumidor,
  CancelarEmitido,
  // command files and the footer
  EditarMensagem,
  EditarComando,
  EnviarComandos,
  Comandos,
  Opcoes,
  // programming the configuration
  VerificarPendencias,
  EditarItem,
  GravarConfiguracao,
  // the log panel's colour and monochrome buttons
  LogColorido,
  LogMonocromatico,
};
void DesenhaFiguraBotao(vcl::TBitmap* b, TFiguraBotao qual);
// Draws the picture and gives it to the button; the picture lives as long as
// the button.
void PoeFigura(vcl::TBitBtn* b, TFiguraBotao qual);
void PoeFigura(vcl::TSpeedButton* b, TFiguraBotao qual);

}  // namespace vcl::figuras
