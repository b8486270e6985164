/*
 * Picks a language, shows a centred window with instructions in it and hands a prepared mail link
 * to the device. Start chooses the language from a forced setting or the time zone, then labels
 * the button and builds the styles. The button raises a flag that OnGUI reads; the window's own
 * buttons lower it, and the accept button also builds and opens the link. The button label, window
 * and mail take their texts from one table through TextosPara, so they follow the current language
 * together.
 */
#include "backend/recuperacion_password_on_gui.h"

#include <array>

#include "platform/core/engine.h"
#include "platform/device/device_module.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_module.h"
#include "platform/http/url_escape.h"
#include "platform/log/log.h"
#include "platform/ui/text.h"

namespace vel {

namespace {

// Built on the first call and kept until the program ends, so references into it stay valid
// between calls. The strings in each entry are matched to the fields of TextosIdioma by position:
// reordering either side would put texts in the wrong place without a compile error. Subjects are
// plain text, while bodies mark line breaks with "%0A".
const std::map<Idioma, TextosIdioma>& Textos() {
  static const std::map<Idioma, TextosIdioma> textos{
      {Idioma::Ingles,
       {"Password Recovery",
        "You must include in the email your game username and the new password you want to change to.\n\nExample:\n"
        "Game username: [YOUR USERNAME]\nNew password: [YOUR NEW PASSWORD]",
        "Send Email", "Cancel", "Recover Password", "Password Recovery",
        "Hello,%0A%0AGame username: [WRITE YOUR USERNAME HERE]%0ANew desired password: [WRITE YOUR NEW PASSWORD "
        "HERE]%0A%0AThank you"}},
      {Idioma::Español,
       {"Recuperación de Contraseña",
        "Deberás indicar en el correo tu nombre de usuario del juego y la nueva contraseña que quieres cambiar.\n\n"
        "Ejemplo:\nUsuario del juego: [TU USUARIO]\nNueva contraseña: [TU NUEVA CONTRASEÑA]",
        "Enviar Correo", "Cancelar", "Recuperar Contraseña", "Recuperacion de contraseña",
        "Hola,%0A%0ANombre de usuario del juego: [ESCRIBE AQUI TU USUARIO]%0ANueva contraseña deseada: [ESCRIBE AQUI "
        "TU NUEVA CONTRASEÑA]%0A%0AGracias"}},
      {Idioma::Ruso,
       {"Восстановление Пароля",
        "Вы должны указать в письме ваше имя пользователя в игре и новый пароль, который хотите установить.\n\n"
        "Пример:\nИмя пользователя: [ВАШЕ ИМЯ]\nНовый пароль: [ВАШ НОВЫЙ ПАРОЛЬ]",
        "Отправить Email", "Отмена", "Восстановить Пароль", "Восстановление пароля",
        "Здравствуйте,%0A%0AИмя пользователя в игре: [НАПИШИТЕ ЗДЕСЬ ВАШЕ ИМЯ ПОЛЬЗОВАТЕЛЯ]%0AНовый желаемый пароль: "
        "[НАПИШИТЕ ЗДЕСЬ ВАШ НОВЫЙ ПАРОЛЬ]%0A%0AСпасибо"}},
      {Idioma::Portugues,
       {"Recuperação de Senha",
        "Você deve indicar no email seu nome de usuário do jogo e a nova senha que deseja alterar.\n\nExemplo:\n"
        "Usuário do jogo: [SEU USUÁRIO]\nNova senha: [SUA NOVA SENHA]",
        "Enviar Email", "Cancelar", "Recuperar Senha", "Recuperação de senha",
        "Olá,%0A%0ANome de usuário do jogo: [ESCREVA AQUI SEU USUÁRIO]%0ANova senha desejada: [ESCREVA AQUI SUA NOVA "
        "SENHA]%0A%0AObrigado"}},
  };
  return textos;
}

// A plain substring test that respects upper and lower case; one matching fragment is enough.
bool Contains(std::string_view zone, std::initializer_list<std::string_view> fragments) {
  for (std::string_view f : fragments)
    if (zone.find(f) != std::string_view::npos) return true;
  return false;
}

}  // namespace

std::string ToString(Idioma idioma) {
  switch (idioma) {
    case Idioma::Ingles: return "Ingles";
    case Idioma::Español: return "Español";
    case Idioma::Ruso: return "Ruso";
    case Idioma::Portugues: return "Portugues";
  }
  // Reached for a number outside the four enumerators, which a cast or loaded data could produce;
  // English is the fallback here as in TextosPara.
  return "Ingles";
}

const TextosIdioma& TextosPara(Idioma idioma) {
  const auto& textos = Textos();
  const auto it = textos.find(idioma);
  // The fallback uses at(), which throws if the English entry is missing, so that entry must stay
  // in the table.
  return it != textos.end() ? it->second : textos.at(Idioma::Ingles);
}

// The groups are tried in order and the first match wins, so a new fragment must not also occur in
// zones meant for a later group. "America/Sao_Paulo" passes the Spanish and Russian lists and
// matches the Portuguese one; "Europe/London" matches none and gives English.
Idioma IdiomaParaZonaHoraria(std::string_view zone) {
  if (Contains(zone, {"Spain", "Mexico", "Argentina", "Chile", "Colombia", "Peru", "Venezuela", "Ecuador", "Bolivia",
                      "Paraguay", "Uruguay", "Central America"}))
    return Idioma::Español;
  if (Contains(zone, {"Russia", "Moscow", "Kaliningrad", "Yekaterinburg", "Omsk", "Krasnoyarsk", "Irkutsk", "Yakutsk",
                      "Vladivostok", "Magadan", "Kamchatka"}))
    return Idioma::Ruso;
  if (Contains(zone,
               {"Brazil", "Sao_Paulo", "Brasilia", "Manaus", "Belem", "Fortaleza", "Recife", "Bahia", "Portugal"}))
    return Idioma::Portugues;
  return Idioma::Ingles;
}

std::string EnlaceCorreo(std::string_view address, const TextosIdioma& textos) {
  // The stored body writes its line breaks as "%0A"; the rest of it (blanks, brackets, accented
  // and Cyrillic letters) must be encoded too, or mail applications cut the link.
  std::string body;
  for (size_t i = 0; i < textos.cuerpoEmail.size(); ++i) {
    // Markers are decoded before the whole body is escaped. Otherwise their percent sign would be
    // escaped as well, and the mail would show "%0A" as text: "Hola,%0A%0AN" becomes "Hola,", two
    // line breaks and "N".
    if (textos.cuerpoEmail.compare(i, 3, "%0A") == 0) {
      body += '\n';
      // Together with the loop's own increment this passes the three characters of the marker.
      i += 2;
    } else {
      body += textos.cuerpoEmail[i];
    }
  }
  return "mailto:" + std::string(address) + "?subject=" + EscapeURL(textos.asunto) + "&body=" + EscapeURL(body);
}

void RecuperacionPasswordOnGUI::Visit(FieldVisitor& v) {
  v("emailDestino", emailDestino);
  v("botonRecuperar", botonRecuperar);
  v("forzarIdioma", forzarIdioma);
  v("idiomaForzado", idiomaForzado);
}

void RecuperacionPasswordOnGUI::Start() {
  // The language must be settled before PrepararBoton, which takes the button's label from it.
  ElegirIdioma();
  PrepararBoton();
  const GuiSkin& skin = Gui::skin();
  // The skin's styles are copied into members and changed there, so other windows that use the
  // skin keep its fonts and alignment.
  estiloVentana_ = skin.window;
  estiloVentana_.fontSize = 16;
  estiloVentana_.fontStyle = FontStyle::Bold;
  estiloTexto_ = skin.label;
  estiloTexto_.fontSize = 14;
  estiloTexto_.wordWrap = true;
  estiloTexto_.alignment = TextAnchor::MiddleLeft;
  estiloBoton_ = skin.button;
  estiloBoton_.fontSize = 14;
  estiloBoton_.fontStyle = FontStyle::Bold;
}

void RecuperacionPasswordOnGUI::ElegirIdioma() {
  // A forced language skips the time-zone lookup altogether.
  if (forzarIdioma) {
    idiomaActual_ = idiomaForzado;
    Debug::Log("Idioma forzado: " + ToString(idiomaActual_));
    return;
  }
  const std::string zone = DeviceOf(engine()).timeZoneId();
  Debug::Log("Zona horaria detectada: " + zone);
  idiomaActual_ = IdiomaParaZonaHoraria(zone);
  Debug::Log("Idioma seleccionado: " + ToString(idiomaActual_));
}

void RecuperacionPasswordOnGUI::PrepararBoton() {
  Button* b = botonRecuperar.get();
  if (!b) return;
  Text* label = b->gameObject().GetComponentInChildren<Text>(true);
  if (!label) return;
  label->text = TextosPara(idiomaActual_).botonRecuperar;
  // CambiarIdioma runs this method again to change the label. The flag keeps a second listener
  // from being added for the same button.
  if (!botonPreparado_) {
    b->onClick.AddListener(this, &RecuperacionPasswordOnGUI::IniciarRecuperacionPassword);
    botonPreparado_ = true;
  }
}

void RecuperacionPasswordOnGUI::CambiarIdioma(Idioma nuevoIdioma) {
  // An open window changes language as well, since OnGUI looks its texts up on each call. The
  // choice lasts for this component's life: forzarIdioma and idiomaForzado are not changed.
  idiomaActual_ = nuevoIdioma;
  PrepararBoton();
  Debug::Log("Idioma cambiado a: " + ToString(idiomaActual_));
}

void RecuperacionPasswordOnGUI::ConfirmarEnvioEmail() {
  // The window closes whether or not the mail application opens; no result comes back from Enviar.
  mostrarPanel_ = false;
  Enviar();
}

void RecuperacionPasswordOnGUI::CancelarOperacion() {
  mostrarPanel_ = false;
  Debug::Log("Operación de recuperación cancelada");
}

void RecuperacionPasswordOnGUI::Enviar() {
  const std::string link = EnlaceCorreo(emailDestino, TextosPara(idiomaActual_));
  DeviceOf(engine()).OpenURL(link);
  Debug::Log("Abriendo cliente de correo en " + ToString(idiomaActual_) + ": " + link);
}

void RecuperacionPasswordOnGUI::OnGUI() {
  if (!mostrarPanel_) return;
  const Vector2 screen = Gui::screenSize();
  // The position is worked out again on each call, so the window stays centred when the screen
  // size changes. With a width of 400 and a height of 200 on a 1280 by 720 screen, x is 440 and y
  // is 260.
  ventanaRect_.x = (screen.x - ventanaRect_.width) * 0.5f;
  ventanaRect_.y = (screen.y - ventanaRect_.height) * 0.5f;
  const TextosIdioma& t = TextosPara(idiomaActual_);
  ventanaRect_ = Gui::Window(
      0, ventanaRect_,
      [this, &t](int) {
        GuiLayout::Space(10);
        GuiLayout::Label(t.instrucciones, estiloTexto_);
        GuiLayout::Space(20);
        GuiLayout::BeginHorizontal();
        // The handlers run in the middle of the layout and lower the flag without leaving the
        // function. The rest of the window is still laid out, and EndHorizontal still closes the
        // group opened above; the window is gone from the next OnGUI call.
        if (GuiLayout::Button(t.botonAceptar, estiloBoton_, {GuiLayout::Height(40)})) ConfirmarEnvioEmail();
        GuiLayout::Space(10);
        if (GuiLayout::Button(t.botonCancelar, estiloBoton_, {GuiLayout::Height(40)})) CancelarOperacion();
        GuiLayout::EndHorizontal();
        GuiLayout::Space(10);
      },
      t.tituloPanel, estiloVentana_);
}

void RecuperacionPasswordOnGUI::OnDestroy() {
  // The button may outlive this component, and a listener left on it would call a destroyed
  // object.
  if (Button* b = botonRecuperar.get())
    b->onClick.RemoveListener(this, &RecuperacionPasswordOnGUI::IniciarRecuperacionPassword);
}

}  // namespace vel
