#include "vcl/figuras.h"

#include <algorithm>
#include <cstdlib>

namespace vcl::figuras {

namespace {

void Limpa(TBitmap* b, int w, int h) {
  b->SetSize(w, h);
  TCanvas* c = b->Canvas();
  c->Brush()->SetColor(kFundoFigura);
  c->FillRect(TRect(0, 0, w, h));
}

void Caixa(TCanvas* c, int l, int t, int r, int b, TColor cor) {
  c->Brush()->SetColor(cor);
  c->FillRect(TRect(l, t, r, b));
}

// A filled trapezoid centred on cx, wide at the top and narrow at the bottom
// (the shape of a serial connector), with a one-pixel outline.
void Trapezio(TCanvas* c, int cx, int top, int wTopo, int wBase, int h, TColor corpo, TColor borda) {
  for (int r = 0; r < h; ++r) {
    int w = wTopo + (wBase - wTopo) * r / std::max(1, h - 1);
    int l = cx - w / 2;
    bool aresta = r == 0 || r == h - 1;
    Caixa(c, l, top + r, l + w, top + r + 1, aresta ? borda : corpo);
    Caixa(c, l, top + r, l + 1, top + r + 1, borda);
    Caixa(c, l + w - 1, top + r, l + w, top + r + 1, borda);
  }
}

// A straight stroke of the given thickness, square ends.
void Traco(TCanvas* c, int x0, int y0, int x1, int y1, int esp, TColor cor) {
  int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  for (int i = 0; i <= n; ++i) {
    int x = x0 + (n ? (x1 - x0) * i / n : 0);
    int y = y0 + (n ? (y1 - y0) * i / n : 0);
    Caixa(c, x, y, x + esp, y + esp, cor);
  }
}

void Disco(TCanvas* c, const TRect& r, TColor corpo, TColor borda) {
  c->Brush()->SetColor(corpo);
  c->Pen()->SetColor(borda);
  c->Pen()->SetWidth(1);
  c->Ellipse(r);
}

// A sheet of paper with its top-right corner folded down.
void Folha(TCanvas* c, int l, int t, int r, int b, int dobra) {
  const TColor borda = RGB(110, 110, 110);
  Caixa(c, l, t, r - dobra, b, borda);
  Caixa(c, l, t + dobra, r, b, borda);
  Caixa(c, l + 1, t + 1, r - dobra, b - 1, clWhite);
  Caixa(c, l + 1, t + dobra, r - 1, b - 1, clWhite);
  // the fold: a small triangle of shade and its edge
  for (int i = 0; i < dobra; ++i) {
    Caixa(c, r - dobra, t + i, r - dobra + i + 1, t + i + 1, RGB(215, 215, 215));
    Caixa(c, r - dobra + i, t + i, r - dobra + i + 1, t + i + 1, borda);
  }
}

// An arrow along a row: a shaft and a head of the given direction.
void Seta(TCanvas* c, int x0, int x1, int y, bool paraDireita, TColor cor) {
  Caixa(c, std::min(x0, x1), y - 1, std::max(x0, x1) + 1, y + 1, cor);
  const int ponta = paraDireita ? std::max(x0, x1) : std::min(x0, x1);
  for (int i = 0; i < 4; ++i) {
    const int x = paraDireita ? ponta - i : ponta + i;
    Caixa(c, x, y - i - 1, x + 1, y + i + 1, cor);
  }
}

// A floppy disk: the case, the sliding shutter and the label.
void Disquete(TCanvas* c, int l, int t, int lado) {
  const int r = l + lado, b = t + lado;
  Caixa(c, l, t, r, b, RGB(20, 40, 110));
  Caixa(c, l + 1, t + 1, r - 1, b - 1, RGB(45, 85, 175));
  Caixa(c, l + lado / 4, t + 1, r - lado / 4, t + lado * 3 / 8, RGB(200, 205, 215));
  Caixa(c, r - lado / 4 - 3, t + 2, r - lado / 4 - 1, t + lado * 3 / 8 - 1, RGB(45, 85, 175));
  Caixa(c, l + 3, b - lado / 2 + 1, r - 3, b - 1, clWhite);
  Caixa(c, l + 5, b - lado / 2 + 3, r - 5, b - lado / 2 + 4, RGB(150, 150, 150));
}

// ---- the pictures of the caption-less buttons (20 x 20)

const TColor kContorno = RGB(110, 110, 110);

// A receipt: a paper strip with printed lines and a torn bottom edge.
void Cupom(TCanvas* c) {
  Caixa(c, 3, 1, 15, 18, kContorno);
  Caixa(c, 4, 2, 14, 18, clWhite);
  for (int x = 4; x < 14; ++x) {
    const int fim = x % 2 ? 19 : 18;
    Caixa(c, x, 17, x + 1, fim, clWhite);
    Caixa(c, x, fim, x + 1, fim + 1, kContorno);
  }
  Caixa(c, 6, 4, 12, 5, RGB(60, 60, 60));
  for (int i = 0; i < 3; ++i) Caixa(c, 5, 7 + i * 3, i % 2 ? 10 : 13, 8 + i * 3, RGB(150, 150, 150));
}

// A price tag pointing left, with its hole; with "%" on it for a discount or
// surcharge, with price lines otherwise.
void Etiqueta(TCanvas* c, bool percentual) {
  const TColor borda = RGB(170, 115, 20);
  for (int r = 4; r < 16; ++r) {
    const int l = 7 - std::min(r - 4, 15 - r);
    Caixa(c, l, r, 19, r + 1, borda);
    if (r > 4 && r < 15) Caixa(c, l + 1, r, 18, r + 1, RGB(250, 205, 80));
  }
  Disco(c, TRect(4, 8, 8, 12), clWhite, borda);
  if (percentual) {
    const TColor cor = RGB(170, 30, 30);
    Caixa(c, 9, 6, 11, 8, cor);
    Caixa(c, 15, 12, 17, 14, cor);
    Traco(c, 15, 6, 10, 13, 1, cor);
  } else {
    Caixa(c, 10, 7, 16, 8, RGB(90, 60, 10));
    Caixa(c, 10, 10, 15, 11, RGB(90, 60, 10));
  }
}

// A sum on a sheet: "%" over the double bar of a total.
void SubtotalPercentual(TCanvas* c) {
  Caixa(c, 2, 1, 16, 19, kContorno);
  Caixa(c, 3, 2, 15, 18, clWhite);
  const TColor cor = RGB(170, 30, 30);
  Caixa(c, 4, 3, 7, 6, cor);
  Caixa(c, 11, 8, 14, 11, cor);
  Traco(c, 12, 3, 5, 10, 2, cor);
  Caixa(c, 4, 13, 14, 14, clNavy);
  Caixa(c, 4, 15, 14, 16, clNavy);
}

// A bank card with its chip and number.
void Cartao(TCanvas* c) {
  const TColor borda = RGB(20, 60, 120);
  Caixa(c, 2, 4, 18, 17, borda);
  Caixa(c, 1, 5, 19, 16, borda);
  Caixa(c, 2, 5, 18, 16, RGB(50, 120, 200));
  Caixa(c, 4, 7, 9, 11, RGB(230, 190, 60));
  Caixa(c, 4, 9, 9, 10, RGB(160, 120, 30));
  for (int i = 0; i < 3; ++i) Caixa(c, 4 + i * 5, 13, 7 + i * 5, 14, clWhite);
}

// A bank note.
void Cedula(TCanvas* c) {
  const TColor borda = RGB(30, 95, 30);
  Caixa(c, 1, 4, 19, 16, borda);
  Caixa(c, 2, 5, 18, 15, RGB(110, 185, 100));
  Caixa(c, 3, 6, 17, 14, RGB(90, 165, 80));
  Disco(c, TRect(7, 6, 13, 14), RGB(210, 240, 200), borda);
  Caixa(c, 4, 7, 6, 9, RGB(210, 240, 200));
  Caixa(c, 14, 11, 16, 13, RGB(210, 240, 200));
}

// A person: head and shoulders.
void Pessoa(TCanvas* c) {
  const TColor corpo = RGB(60, 100, 170), borda = RGB(30, 55, 110);
  Disco(c, TRect(2, 11, 18, 27), corpo, borda);
  Disco(c, TRect(6, 1, 14, 10), RGB(240, 200, 160), RGB(150, 100, 60));
}

// A sheet of text.
void Texto(TCanvas* c) {
  Folha(c, 2, 1, 16, 19, 4);
  for (int i = 0; i < 4; ++i) Caixa(c, 4, 7 + i * 3, i % 2 ? 10 : 13, 8 + i * 3, RGB(60, 60, 60));
}

// A command window with its prompt.
void Terminal(TCanvas* c) {
  Caixa(c, 1, 2, 19, 18, RGB(50, 50, 50));
  Caixa(c, 2, 3, 18, 6, RGB(110, 140, 190));
  Caixa(c, 2, 6, 18, 17, RGB(25, 25, 25));
  const TColor verde = RGB(60, 220, 60);
  Traco(c, 4, 8, 7, 11, 1, verde);
  Traco(c, 4, 14, 7, 11, 1, verde);
  Caixa(c, 9, 13, 14, 15, verde);
}

// A pencil from the lower left towards the upper right, its tip at (x, y).
void Lapis(TCanvas* c, int x, int y, int comprimento, int espessura) {
  Traco(c, x + 2, y - 2 - espessura + 1, x + comprimento, y - comprimento - espessura + 1, espessura,
        RGB(240, 180, 40));
  Traco(c, x + comprimento, y - comprimento - espessura + 1, x + comprimento + 1, y - comprimento - espessura,
        espessura, RGB(230, 110, 130));
  Traco(c, x, y - 1, x + 1, y - 2, 2, RGB(50, 50, 50));
}

// A magnifying glass.
void Lupa(TCanvas* c) {
  Traco(c, 11, 11, 16, 16, 3, RGB(120, 80, 30));
  Disco(c, TRect(1, 1, 14, 14), RGB(40, 40, 40), RGB(40, 40, 40));
  Disco(c, TRect(3, 3, 12, 12), RGB(200, 225, 250), RGB(200, 225, 250));
  Caixa(c, 5, 5, 7, 7, clWhite);
}

// A printer taking what comes down into it.
void GravaImpressora(TCanvas* c) {
  Caixa(c, 4, 5, 16, 11, kContorno);
  Caixa(c, 5, 6, 15, 11, clWhite);
  Caixa(c, 1, 10, 19, 19, RGB(10, 20, 60));
  Caixa(c, 2, 11, 18, 18, RGB(30, 50, 110));
  Caixa(c, 4, 13, 16, 14, RGB(10, 20, 60));
  Caixa(c, 14, 15, 16, 17, RGB(60, 220, 60));
  const TColor verde = RGB(0, 150, 60);
  Caixa(c, 9, 0, 11, 5, verde);
  for (int i = 0; i < 4; ++i) Caixa(c, 6 + i, 5 + i, 14 - i, 6 + i, verde);
}

// A gear, its hole showing what lies behind the button.
void Engrenagem(TCanvas* c) {
  const TColor dente = RGB(60, 70, 85);
  Caixa(c, 1, 8, 19, 12, dente);
  Caixa(c, 8, 1, 12, 19, dente);
  Traco(c, 3, 3, 14, 14, 3, dente);
  Traco(c, 3, 14, 14, 3, 3, dente);
  Disco(c, TRect(3, 3, 17, 17), RGB(130, 140, 155), dente);
  Disco(c, TRect(7, 7, 13, 13), kFundoFigura, dente);
}

// A page of the log: its lines in the classes' colours, or in black and grey.
void PaginaLog(TCanvas* c, bool colorido) {
  Folha(c, 1, 0, 15, 16, 4);
  const TColor cores[3] = {colorido ? clBlue : clBlack, colorido ? clPurple : TColor(RGB(120, 120, 120)),
                           colorido ? TColor(RGB(0, 140, 0)) : clBlack};
  const int fim[3] = {11, 13, 10};
  for (int i = 0; i < 3; ++i) Caixa(c, 3, 5 + i * 3, fim[i], 7 + i * 3, cores[i]);
}

// The marks at the lower right that tell what is done with the thing drawn.
enum class TMarca { Nenhuma, Mais, Xis, Visto, Volta, Envia, Lapis };

void Marca(TCanvas* c, TMarca m) {
  if (m == TMarca::Nenhuma) return;
  if (m == TMarca::Lapis) {
    Lapis(c, 9, 19, 8, 3);
    return;
  }
  const TColor cor = m == TMarca::Mais    ? TColor(RGB(0, 150, 60))
                     : m == TMarca::Xis   ? TColor(RGB(210, 30, 30))
                     : m == TMarca::Visto ? TColor(RGB(20, 110, 210))
                     : m == TMarca::Volta ? TColor(RGB(230, 120, 0))
                                          : TColor(RGB(0, 150, 60));
  Disco(c, TRect(9, 9, 20, 20), clWhite, clWhite);
  Disco(c, TRect(10, 10, 20, 20), cor, cor);
  switch (m) {
    case TMarca::Mais:
      Caixa(c, 12, 14, 18, 16, clWhite);
      Caixa(c, 14, 12, 16, 18, clWhite);
      break;
    case TMarca::Xis:
      Traco(c, 12, 12, 16, 16, 2, clWhite);
      Traco(c, 12, 16, 16, 12, 2, clWhite);
      break;
    case TMarca::Visto:
      Traco(c, 12, 14, 14, 16, 2, clWhite);
      Traco(c, 14, 16, 17, 12, 1, clWhite);
      Traco(c, 15, 16, 18, 12, 1, clWhite);
      break;
    case TMarca::Volta:
    case TMarca::Envia:
      for (int i = 0; i < 3; ++i) {
        const int x = m == TMarca::Volta ? 12 + i : 17 - i;
        Caixa(c, x, 14 - i, x + 1, 16 + i, clWhite);
      }
      Caixa(c, m == TMarca::Volta ? 14 : 12, 14, m == TMarca::Volta ? 18 : 15, 16, clWhite);
      break;
    default: break;
  }
}

// What each button shows: the thing it acts on and the mark of what it does.
struct TComposicao {
  void (*desenho)(TCanvas*);
  TMarca marca;
};

TComposicao Composicao(TFiguraBotao qual) {
  using F = TFiguraBotao;
  using M = TMarca;
  auto etiqueta = [](TCanvas* c) { Etiqueta(c, false); };
  auto etiquetaPercentual = [](TCanvas* c) { Etiqueta(c, true); };
  switch (qual) {
    case F::AbrirDocumento: return {Cupom, M::Mais};
    case F::CancelarDocumento: return {Cupom, M::Xis};
    case F::Encerrar: return {Cupom, M::Visto};
    case F::CancelarEmitido: return {Cupom, M::Volta};
    case F::CCD: return {Cartao, M::Nenhuma};
    case F::RegistrarItem: return {etiqueta, M::Mais};
    case F::CancelarItem: return {etiqueta, M::Xis};
    case F::DescAcrescItem: return {etiquetaPercentual, M::Nenhuma};
    case F::CancelarDescAcrescItem: return {etiquetaPercentual, M::Xis};
    case F::DescAcrescSubtotal: return {SubtotalPercentual, M::Nenhuma};
    case F::CancelarDescAcrescSubtotal: return {SubtotalPercentual, M::Xis};
    case F::Pagar: return {Cedula, M::Nenhuma};
    case F::Estornar: return {Cedula, M::Volta};
    case F::IdentificarConsumidor: return {Pessoa, M::Nenhuma};
    case F::EditarMensagem: return {Texto, M::Lapis};
    case F::EditarComando: return {Terminal, M::Lapis};
    case F::EnviarComandos: return {Terminal, M::Envia};
    case F::Comandos: return {Terminal, M::Nenhuma};
    case F::Opcoes: return {Engrenagem, M::Nenhuma};
    case F::VerificarPendencias: return {Lupa, M::Nenhuma};
    case F::EditarItem: return {[](TCanvas* c) { Lapis(c, 2, 18, 13, 4); }, M::Nenhuma};
    case F::GravarConfiguracao: return {GravaImpressora, M::Nenhuma};
    case F::LogColorido: return {[](TCanvas* c) { PaginaLog(c, true); }, M::Nenhuma};
    case F::LogMonocromatico: return {[](TCanvas* c) { PaginaLog(c, false); }, M::Nenhuma};
  }
  return {Cupom, M::Nenhuma};
}

// A picture that lives as long as the button it belongs to.
class TFiguraDoBotao : public TComponent {
public:
  explicit TFiguraDoBotao(TComponent* botao) : TComponent(botao) {}
  TPicture figura;
};

template <class B>
void PoeFiguraEm(B* b, TFiguraBotao qual) {
  auto* f = new TFiguraDoBotao(b);
  DesenhaFiguraBotao(f->figura.Bitmap(), qual);
  b->SetGlyph(&f->figura);
}

}  // namespace

void DesenhaPorta(TBitmap* b, int estado) {
  Limpa(b, 48, 48);
  TCanvas* c = b->Canvas();
  const bool plugue = estado != 0;
  const TColor chapa = plugue ? TColor(RGB(120, 160, 210)) : TColor(RGB(200, 200, 200));
  const TColor escura = plugue ? TColor(RGB(30, 50, 100)) : TColor(RGB(90, 90, 90));
  const TColor pino = plugue ? TColor(RGB(235, 195, 70)) : TColor(RGB(225, 225, 225));
  // the cable into the plug
  if (plugue) {
    Caixa(c, 20, 30, 28, 48, RGB(60, 60, 60));
    Caixa(c, 21, 30, 23, 48, RGB(110, 110, 110));
  }
  // mounting plate with its two screws
  c->Brush()->SetColor(chapa);
  c->Pen()->SetColor(escura);
  c->Pen()->SetWidth(1);
  c->Rectangle(TRect(1, 6, 47, 32));
  Disco(c, TRect(3, 15, 9, 21), RGB(240, 240, 240), escura);
  Disco(c, TRect(39, 15, 45, 21), RGB(240, 240, 240), escura);
  // the D-shaped shell with five pins above and four below
  Trapezio(c, 24, 10, 28, 20, 16, escura, RGB(20, 20, 20));
  for (int i = 0; i < 5; ++i) Caixa(c, 13 + i * 5, 14, 16 + i * 5, 17, pino);
  for (int i = 0; i < 4; ++i) Caixa(c, 16 + i * 5, 20, 19 + i * 5, 23, pino);
  if (estado == 2) {
    // connected: a green mark with a white tick
    Disco(c, TRect(27, 27, 47, 47), RGB(40, 170, 60), RGB(20, 110, 40));
    Traco(c, 31, 36, 35, 40, 2, clWhite);
    Traco(c, 35, 40, 42, 32, 2, clWhite);
  }
  // the key colour must stay in the bottom-left pixel
  b->Canvas()->SetPixel(0, 47, kFundoFigura);
}

void DesenhaLampada(TBitmap* b, bool acesa) {
  Limpa(b, 16, 16);
  TCanvas* c = b->Canvas();
  if (acesa) {
    Disco(c, TRect(1, 1, 15, 15), RGB(40, 200, 40), RGB(20, 110, 20));
    Disco(c, TRect(4, 3, 8, 7), RGB(190, 255, 190), RGB(190, 255, 190));
  } else {
    Disco(c, TRect(1, 1, 15, 15), RGB(150, 150, 150), RGB(95, 95, 95));
    Disco(c, TRect(4, 3, 8, 7), RGB(200, 200, 200), RGB(200, 200, 200));
  }
}

void DesenhaImpressora(TBitmap* b) {
  Limpa(b, 40, 40);
  TCanvas* c = b->Canvas();
  const TColor navy = RGB(30, 50, 110);
  // the receipt coming out of the top
  c->Brush()->SetColor(clWhite);
  c->Pen()->SetColor(RGB(120, 120, 120));
  c->Pen()->SetWidth(1);
  c->Rectangle(TRect(11, 2, 29, 20));
  for (int i = 0; i < 4; ++i) Caixa(c, 14, 6 + i * 3, i % 2 ? 22 : 26, 7 + i * 3, RGB(150, 150, 150));
  // body, paper slot, key pad and power lamp
  c->Brush()->SetColor(navy);
  c->Pen()->SetColor(RGB(10, 20, 60));
  c->Rectangle(TRect(3, 17, 37, 36));
  Caixa(c, 8, 20, 32, 22, RGB(10, 20, 60));
  for (int i = 0; i < 3; ++i) Caixa(c, 8 + i * 6, 27, 12 + i * 6, 31, RGB(170, 185, 220));
  Disco(c, TRect(28, 26, 33, 31), RGB(60, 220, 60), RGB(20, 110, 20));
  b->Canvas()->SetPixel(0, 39, kFundoFigura);
}

void DesenhaSaida(TBitmap* b) {
  Limpa(b, 20, 20);
  TCanvas* c = b->Canvas();
  // door frame and the open door
  Caixa(c, 2, 1, 12, 19, RGB(90, 60, 30));
  Caixa(c, 3, 2, 11, 18, RGB(235, 225, 205));
  Caixa(c, 3, 2, 8, 18, RGB(170, 110, 50));
  Caixa(c, 6, 10, 7, 11, RGB(240, 210, 80));
  // the arrow leaving it
  Caixa(c, 9, 9, 17, 11, RGB(200, 30, 30));
  Traco(c, 14, 6, 18, 10, 1, RGB(200, 30, 30));
  Traco(c, 14, 13, 17, 10, 1, RGB(200, 30, 30));
  Traco(c, 13, 6, 17, 10, 1, RGB(200, 30, 30));
  Traco(c, 13, 13, 16, 10, 1, RGB(200, 30, 30));
  b->Canvas()->SetPixel(0, 19, kFundoFigura);
}

void DesenhaGravacaoCOM(TBitmap* b) {
  Limpa(b, 24, 24);
  TCanvas* c = b->Canvas();
  Folha(c, 3, 1, 21, 23, 5);
  // what the station sent (blue) and what the printer answered (purple), as
  // the log shows them
  Seta(c, 6, 17, 9, true, RGB(0, 0, 255));
  Seta(c, 6, 17, 16, false, RGB(128, 0, 128));
  b->Canvas()->SetPixel(0, 23, kFundoFigura);
}

void DesenhaGravacaoCMD(TBitmap* b) {
  Limpa(b, 24, 24);
  TCanvas* c = b->Canvas();
  Folha(c, 2, 1, 19, 23, 5);
  for (int i = 0; i < 4; ++i) Caixa(c, 5, 8 + i * 3, i % 2 ? 12 : 14, 9 + i * 3, RGB(60, 60, 60));
  // the recording mark
  Disco(c, TRect(12, 12, 23, 23), RGB(220, 30, 30), RGB(140, 10, 10));
  Disco(c, TRect(15, 14, 18, 17), RGB(255, 150, 150), RGB(255, 150, 150));
  b->Canvas()->SetPixel(0, 23, kFundoFigura);
}

void DesenhaBotaoArquivo(TBitmap* b, TBotaoArquivo qual) {
  Limpa(b, 20, 20);
  TCanvas* c = b->Canvas();
  switch (qual) {
    case TBotaoArquivo::Novo: Folha(c, 3, 1, 17, 19, 5); break;
    case TBotaoArquivo::Abrir: {
      const TColor borda = RGB(150, 110, 20);
      // the back of the folder with its tab, and a sheet inside
      Caixa(c, 1, 3, 8, 6, borda);
      Caixa(c, 1, 5, 17, 17, borda);
      Caixa(c, 2, 4, 7, 6, RGB(235, 190, 70));
      Caixa(c, 2, 6, 16, 16, RGB(235, 190, 70));
      Caixa(c, 5, 4, 15, 10, clWhite);
      // the front flap, open towards the viewer
      for (int r = 0; r < 8; ++r) {
        const int l = 4 - r / 2, w = 15;
        Caixa(c, l, 9 + r, l + w, 10 + r, r == 0 || r == 7 ? borda : TColor(RGB(250, 215, 110)));
        Caixa(c, l, 9 + r, l + 1, 10 + r, borda);
        Caixa(c, l + w - 1, 9 + r, l + w, 10 + r, borda);
      }
      break;
    }
    case TBotaoArquivo::Salvar: Disquete(c, 2, 2, 16); break;
    case TBotaoArquivo::SalvarComo:
      Disquete(c, 1, 1, 14);
      // a pencil writing the new name
      Traco(c, 9, 18, 17, 10, 2, RGB(230, 170, 40));
      Traco(c, 10, 18, 18, 10, 1, RGB(150, 100, 20));
      Caixa(c, 8, 17, 10, 19, RGB(40, 40, 40));
      break;
  }
  b->Canvas()->SetPixel(0, 19, kFundoFigura);
}

void DesenhaFiguraBotao(TBitmap* b, TFiguraBotao qual) {
  const bool log = qual == TFiguraBotao::LogColorido || qual == TFiguraBotao::LogMonocromatico;
  const int lado = log ? 16 : 20;
  Limpa(b, lado, lado);
  const TComposicao f = Composicao(qual);
  f.desenho(b->Canvas());
  Marca(b->Canvas(), f.marca);
  b->Canvas()->SetPixel(0, lado - 1, kFundoFigura);
}

void PoeFigura(TBitBtn* b, TFiguraBotao qual) { PoeFiguraEm(b, qual); }
void PoeFigura(TSpeedButton* b, TFiguraBotao qual) { PoeFiguraEm(b, qual); }

}  // namespace vcl::figuras
