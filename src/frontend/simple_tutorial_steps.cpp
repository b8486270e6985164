// The walkthrough's seven default steps: the texts only; the scene assigns panels and labels.
#include "frontend/simple_tutorial.h"

namespace vel {

// Replaces the whole list, including any panels, labels and buttons already assigned to its steps.
// The new steps hold empty references, which the other methods skip, so they can be walked through
// but display nothing until assigned. Call it before Start, which attaches the button listeners,
// and while no panel is showing, since HideAllPanels reaches only panels in the current list.
void SimpleTutorial::CreateDefaultSteps() {
  struct Texts {
    TranslatedText text, button;
  };
  // Order matters twice here. The entries appear to the player in array order, and within each one
  // the strings are matched by position: English, Spanish, Russian, Portuguese. A swapped pair
  // would compile and show the wrong language. The first group of an entry is the instruction, the
  // second its button label; the inner braces fill the LocalizedText base of TranslatedText.
  const Texts defaults[] = {
      {{{"Welcome to Veldarra! An epic world of dinosaurs awaits you!",
         "¡Bienvenido a Veldarra! ¡Un mundo épico de dinosaurios te espera!",
         "Добро пожаловать в Veldarra! Вас ждет эпический мир динозавров!",
         "Bem-vindo ao Veldarra! Um mundo épico de dinossauros aguarda você!"}},
       {{"Start Tutorial", "Iniciar Tutorial", "Начать обучение", "Iniciar Tutorial"}}},
      {{{"Here you can save your progress with your email and password, and change your default nickname",
         "Aquí puedes guardar tu progreso con tu correo y contraseña, y cambiar tu nickname por defecto",
         "Здесь вы можете сохранить прогресс с помощью email и пароля, и изменить стандартное имя",
         "Aqui você pode salvar seu progresso com seu email e senha, e mudar seu apelido padrão"}},
       {{"Continue", "Continuar", "Продолжить", "Continuar"}}},
      {{{"If you already have an account, log in here to access your dinosaurs",
         "Si ya tienes una cuenta, inicia sesión aquí para acceder a tus dinosaurios",
         "Если у вас уже есть учетная запись, войдите здесь для доступа к динозаврам",
         "Se já tem uma conta, faça login aqui para acessar seus dinossauros"}},
       {{"Next", "Siguiente", "Далее", "Próximo"}}},
      {{{"Select your region to get the best connection and lowest ping",
         "Selecciona tu región para obtener la mejor conexión y menor ping",
         "Выберите свой регион для лучшего соединения и низкого пинга",
         "Selecione sua região para obter a melhor conexão e menor ping"}},
       {{"Continue", "Continuar", "Продолжить", "Continuar"}}},
      {{{"Press PLAY to enter the world of dinosaurs and start your adventure!",
         "¡Presiona JUGAR para entrar al mundo de los dinosaurios y comenzar tu aventura!",
         "Нажмите ИГРАТЬ, чтобы войти в мир динозавров и начать приключение!",
         "Pressione JOGAR para entrar no mundo dos dinossauros e começar sua aventura!"}},
       {{"Next", "Siguiente", "Далее", "Próximo"}}},
      {{{"Choose your dinosaur! Some cost gold or silver, others can be unlocked by watching 3 ads",
         "¡Elige tu dinosaurio! Algunos cuestan oro o plata, otros se desbloquean viendo 3 anuncios",
         "Выберите динозавра! Некоторые стоят золото или серебро, другие можно разблокировать, посмотрев 3 рекламы",
         "Escolha seu dinossauro! Alguns custam ouro ou prata, outros podem ser desbloqueados assistindo 3 anúncios"}},
       {{"Continue", "Continuar", "Продолжить", "Continuar"}}},
      {{{"Select a server from the list. You will automatically enter the game. Good luck!",
         "Selecciona un servidor de la lista. Entrarás automáticamente al juego. ¡Buena suerte!",
         "Выберите сервер из списка. Вы автоматически войдете в игру. Удачи!",
         "Selecione um servidor da lista. Você entrará automaticamente no jogo. Boa sorte!"}},
       {{"Start Playing!", "¡Comenzar a Jugar!", "Начать игру!", "Começar a Jogar!"}}},
  };
  // Without this a second call would append to the first and give fourteen steps instead of seven.
  steps.clear();
  for (const Texts& d : defaults) {
    TutorialStep step;
    step.textContent = d.text;
    // Overrides the "Next" label that a new TutorialStep starts with, so an entry wanting that
    // label has to spell it out.
    step.buttonContent = d.button;
    // The step is rebuilt on each pass and not used after this, so its strings can be moved into
    // the list instead of copied again.
    steps.push_back(std::move(step));
  }
}

}  // namespace vel
