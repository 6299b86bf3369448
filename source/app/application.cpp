/*
 * Opens, appends to and closes the demo's log; with writeLog off, opening does nothing and Log
 * reports success without writing.
 */
#include "app/application.h"

#include "app/demo_settings.h"
#include "platform/message_box.h"

#include <iostream>

void Application::OpenLog() {
    if (!Settings().writeLog) {
        return;
    }
    // Append mode keeps what earlier runs wrote and creates a missing file.
    m_log.open(kLogFileName, std::ios::out | std::ios::app);
    if (!m_log.good()) {
        std::cerr << "Failed to open log file!" << std::endl;
    }
}

void Application::CloseLog() {
    if (m_log.is_open()) {
        m_log.close();
    }
}

bool Application::Log(std::string text) {
    if (!Settings().writeLog) {
        return true;
    }
    if (!m_log.is_open()) {
        platform::ShowMessage(nullptr, "The log file is not open", "Scene");
        return false;
    }
    m_log << text;
    return true;
}
