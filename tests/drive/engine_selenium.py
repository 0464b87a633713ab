# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""What Chromium and WebKitGTK share: both are driven through Selenium
(Debian's python3-selenium), by their own WebDriver servers."""

from selenium.webdriver.common.action_chains import ActionChains

from .engines import KEYS


class SeleniumEngine:
    def __init__(self, driver):
        self.driver = driver

    def go(self, url):
        self.driver.get(url)

    def reload(self):
        self.driver.refresh()

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def click(self, element_id):
        ActionChains(self.driver).move_to_element(
            self.driver.find_element("id", element_id)).click().perform()

    def keys(self, action, *names):
        chain = ActionChains(self.driver)
        for name in names:
            if action in ("key", "keydown"):
                chain.key_down(KEYS[name])
            if action in ("key", "keyup"):
                chain.key_up(KEYS[name])
        chain.perform()

    def enter_frame(self, element_id):
        self.driver.switch_to.frame(self.driver.find_element("id", element_id))

    def leave_frame(self):
        self.driver.switch_to.default_content()

    def quit(self):
        self.driver.quit()
