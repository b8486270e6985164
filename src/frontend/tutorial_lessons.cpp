// The practice scene's texts: the seven lessons and the default welcome and closing messages.
#include "frontend/tutorial_manager.h"

namespace vel {

// Supplies the wording of the practice tutorial in four languages: the lessons as a list built
// anew on each call, and the opening and closing messages as members filled when a TutorialManager
// is made. Each lesson joins its texts to the TutorialAction it is about. The list order matters
// to the reader: the sleep and run lessons tell the player to move the joystick, so the walking
// lesson stands before them, and the attack lesson comes last because the closing message follows
// it.
std::vector<TutorialManager::TutorialStep> TutorialManager::BuildLessons() {
  using A = TutorialAction;
  // Entries are filled by position: four instructions, four feedback lines, then the action, with
  // both groups in the order English, Spanish, Russian, Portuguese, as in TutorialText. The
  // compiler cannot notice two swapped languages, since all eight are strings. The attack entry
  // needs its four empty strings so that its action still lands in ninth place. Neighbouring
  // literals with no comma between them form one text, so a piece that is continued must carry its
  // own space, as "press the " does before "run button again".
  return {
      {"Move the screen to look with the camera", "Mueve la pantalla para mirar con la cámara",
       "Двигайте экран, чтобы смотреть камерой", "Mova a tela para olhar com a câmera", "Done! Now you can look around",
       "¡Hecho! Ahora puedes mirar alrededor", "Готово! Теперь вы можете оглядываться",
       "Feito! Agora você pode olhar ao redor", A::MoveCamera},
      {"Move the joystick to walk", "Mueve el joystick para caminar", "Двигайте джойстик, чтобы ходить",
       "Mova o joystick para caminhar", "Done! Now you know how to walk", "¡Hecho! Ahora sabes caminar",
       "Готово! Теперь вы знаете, как ходить", "Feito! Agora você sabe como caminhar", A::MoveJoystick},
      {"Press the sleep button. If you don't want to sleep anymore, simply move the joystick again",
       "Aplasta el botón para dormir. Si ya no quieres dormir, simplemente mueve el joystick nuevamente",
       "Нажмите кнопку сна. Если вы больше не хотите спать, просто снова двигайте джойстик",
       "Aperte o botão para dormir. Se você não quiser mais dormir, simplesmente mova o joystick novamente",
       "Done! You learned to sleep and wake up", "¡Hecho! Aprendiste a dormir y despertar",
       "Готово! Вы научились спать и просыпаться", "Feito! Você aprendeu a dormir e acordar", A::Sleep},
      {"Press the run button. Once pressed, just move the joystick and you will run. To deactivate it, press the "
       "run button again",
       "Aplasta el botón de correr. Una vez presionado, solo mueve el joystick y correrás. Para desactivarlo, "
       "vuelve a presionar el botón de correr",
       "Нажмите кнопку бега. После нажатия просто двигайте джойстик и вы будете бежать. Чтобы отключить, нажмите "
       "кнопку бега снова",
       "Aperte o botão de correr. Uma vez pressionado, apenas mova o joystick e você correrá. Para desativar, "
       "aperte o botão de correr novamente",
       "Done! Now you can run and stop running", "¡Hecho! Ahora puedes correr y dejar de correr",
       "Готово! Теперь вы можете бежать и перестать бежать", "Feito! Agora você pode correr e parar de correr", A::Run},
      {"Press the button to jump", "Aplasta el botón para dar un salto", "Нажмите кнопку, чтобы прыгнуть",
       "Aperte o botão para pular", "Done! Perfect jump!", "¡Hecho! ¡Salto perfecto!", "Готово! Отличный прыжок!",
       "Feito! Pulo perfeito!", A::Jump},
      {"Press the button to roar and intimidate other users",
       "Aplasta el botón para rugir e intimidar a otros usuarios",
       "Нажмите кнопку, чтобы рычать и запугивать других пользователей",
       "Aperte o botão para rugir e intimidar outros usuários", "Done! Your roar is terrifying!",
       "¡Hecho! ¡Tu rugido es aterrador!", "Готово! Ваш рёв ужасающий!", "Feito! Seu rugido é aterrorizante!", A::Roar},
      // The attack lesson ends in the closing message: it has no feedback line.
      {"This button is to attack others", "Este botón es para atacar a los demás", "Эта кнопка для атаки других",
       "Este botão é para atacar os outros", "", "", "", "", A::Attack},
  };
}

// Sets the eight messages, a welcome and a closing one per language, so a new object has text
// before anything replaces it. The pieces of each message are joined without a separator, hence
// the space at the end of every piece but the last. The closing texts name the finish button and
// say that it leads back to the menu, so a change to that button's label or effect means editing
// all four. Members are initialised in the order the class declares them, not in the order written
// here.
TutorialManager::TutorialManager()
    : welcomeMessageEN(
          "Welcome to the Veldarra tutorial! Here you will learn how to use the basic buttons to start "
          "playing in this Jurassic world."),
      welcomeMessageES(
          "¡Bienvenido al tutorial de Veldarra! Aquí aprenderás como usar los botones básicos para "
          "empezar a jugar en este mundo jurásico."),
      welcomeMessageRU(
          "Добро пожаловать в учебник Veldarra! Здесь вы научитесь использовать основные кнопки, чтобы "
          "начать играть в этом юрском мире."),
      welcomeMessagePT(
          "Bem-vindo ao tutorial Veldarra! Aqui você aprenderá como usar os botões básicos para começar "
          "a jogar neste mundo jurássico."),
      finalMessageEN(
          "Ready! We have finished this simple tutorial. Now you can live the experience in an online "
          "Jurassic world. Hit the finish tutorial button to return to the menu, while you can practice "
          "here with this dinosaur."),
      finalMessageES(
          "¡Listo! Hemos terminado este tutorial simple. Ahora podrás vivir la experiencia en un mundo "
          "jurásico online. Dale al botón de finalizar tutorial para regresar al menú, mientras puedes "
          "practicar aquí con este dinosaurio."),
      finalMessageRU(
          "Готово! Мы закончили этот простой урок. Теперь вы можете жить в онлайн мире юрского периода. "
          "Нажмите кнопку завершения урока, чтобы вернуться в меню, пока вы можете практиковаться здесь "
          "с этим динозавром."),
      finalMessagePT(
          "Pronto! Terminamos este tutorial simples. Agora você pode viver a experiência em um mundo "
          "jurássico online. Aperte o botão finalizar tutorial para retornar ao menu, enquanto você pode "
          "praticar aqui com este dinossauro.") {}

}  // namespace vel
