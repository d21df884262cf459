#include "Elements/MWElementActorAnimal.h"

#include "World/MWEngine.h"

#include <algorithm>

MWElementActorAnimal::MWElementActorAnimal()
{
    if (MWEngine* engine = MWEngine::Instance()) {
        engine->animalList.push_back(this);
        engine->NoteAnimalListChanged();
    }
}

MWElementActorAnimal::~MWElementActorAnimal()
{
    if (MWEngine* engine = MWEngine::Instance()) {
        auto& list = engine->animalList;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}
